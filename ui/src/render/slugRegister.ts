import type MarkdownIt from 'markdown-it';

/**
 * Gives the heading-anchor plug-in a register of used slugs with no
 * prototype. In the plain object it makes for itself, recording the slug
 * "__proto__" sets the object's prototype instead of a key, so every heading
 * of that text got the same id; here it is a key like any other.
 */
export function slugRegister(md: MarkdownIt): void {
  md.core.ruler.before('anchor', 'slug_register', (state) => {
    state.env.markdownItAnchor = { slugs: Object.create(null) as Record<string, true> };
  });
}
