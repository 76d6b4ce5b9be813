import type MarkdownIt from 'markdown-it';

/**
 * Fenced blocks marked exactly "mermaid" become placeholders that carry their
 * source; the preview and the export draw them later. Every other fence goes
 * to the renderer this one replaces.
 */
export function diagramFence(md: MarkdownIt): void {
  const fallback = md.renderer.rules.fence;
  if (!fallback) throw new Error('markdown-it has no fence renderer to wrap');

  md.renderer.rules.fence = (tokens, idx, options, env, self) => {
    const token = tokens[idx];
    if (token.info.trim() !== 'mermaid') return fallback(tokens, idx, options, env, self);
    return diagramPlaceholder(token.content, md.utils.escapeHtml);
  };
}

// The renderer escapes quotes in text, so only a real placeholder holds this.
const placeholderMarker = 'class="mermaid-graph"';

/** Whether rendered HTML holds a diagram placeholder, without parsing it. */
export function hasDiagram(html: string): boolean {
  return html.includes(placeholderMarker);
}

/** The diagram placeholders below `root`, in document order. */
export function diagramPlaceholders(root: ParentNode): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>('.mermaid-graph'));
}

function diagramPlaceholder(source: string, escapeHtml: (text: string) => string): string {
  // encodeURIComponent throws on a lone surrogate, which typing can produce.
  const encoded = encodeURIComponent(wellFormed(source));
  return `<div ${placeholderMarker} data-source="${encoded}"><pre>${escapeHtml(source)}</pre></div>`;
}

const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

function wellFormed(text: string): string {
  return text.replace(loneSurrogate, '\uFFFD');
}
