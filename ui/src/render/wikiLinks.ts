import type MarkdownIt from 'markdown-it';
import type StateInline from 'markdown-it/lib/rules_inline/state_inline.mjs';
import { emptyNoteIndex, parseWikiTarget, resolveWikiTarget, type NoteIndex, type WikiTarget } from '../base/noteIndex';

/** What the render's `env` tells wiki links: the document's file and the vault's notes. */
export interface WikiEnv {
  documentPath?: string | null;
  noteIndex?: NoteIndex;
}

/** The class every wiki link carries, and the one a link to no existing note adds. */
export const WIKI_LINK_CLASS = 'wiki-link';
export const MISSING_WIKI_LINK_CLASS = 'wiki-link-missing';

// Past this many characters a `[[` is not taken for a link: an unclosed one
// in a long paragraph would otherwise be searched to its end at every `[[`.
const MAX_INNER = 512;
const PICTURE = /\.(png|jpe?g|gif|webp|svg|avif|bmp|ico)$/i;

interface WikiMeta extends WikiTarget {
  /** What is written before any `|`, as shown when there is no alias. */
  written: string;
}

/**
 * `[[Note]]`, `[[Note#Heading]]`, `[[Note|shown text]]`, `[[folder/Note]]`
 * and `![[picture.png]]`. A picture becomes an ordinary image token, so the
 * local-picture rule shows it; a link resolves at render time against
 * `env.noteIndex` (see resolveWikiTarget) and points at its note by a path
 * relative to the document, which exports keep as an ordinary link.
 */
export function wikiLinks(md: MarkdownIt): void {
  md.inline.ruler.before('link', 'wiki_link', (state, silent) => wikiLinkRule(md, state, silent));
  md.renderer.rules.wiki_link = (tokens, idx, _options, env: WikiEnv) => renderWikiLink(md, tokens[idx].meta as WikiMeta, env);
}

function wikiLinkRule(md: MarkdownIt, state: StateInline, silent: boolean): boolean {
  const { src, posMax } = state;
  let pos = state.pos;
  const embed = src.charCodeAt(pos) === 0x21; /* ! */
  if (embed) pos++;
  if (src.charCodeAt(pos) !== 0x5b /* [ */ || src.charCodeAt(pos + 1) !== 0x5b /* [ */) return false;
  const start = pos + 2;
  const close = src.slice(start, Math.min(posMax, start + MAX_INNER + 2)).indexOf(']]');
  if (close < 0) return false;
  const inner = src.slice(start, start + close);
  if (/[[\]\n]/.test(inner)) return false;
  const parts = parseWikiTarget(inner);
  if (parts.target === '' && parts.heading === '') return false;
  if (!silent) {
    if (embed && PICTURE.test(parts.target) && md.validateLink(parts.target)) pushPicture(md, state, parts);
    else {
      const token = state.push('wiki_link', '', 0);
      const bar = inner.indexOf('|');
      token.meta = { ...parts, written: (bar < 0 ? inner : inner.slice(0, bar)).trim() } satisfies WikiMeta;
    }
  }
  state.pos = start + close + 2;
  return true;
}

function pushPicture(md: MarkdownIt, state: StateInline, parts: WikiTarget): void {
  const token = state.push('image', 'img', 0);
  token.attrs = [
    ['src', md.normalizeLink(parts.target)],
    ['alt', ''],
  ];
  const alt = new state.Token('text', '', 0);
  alt.content = parts.alias ?? '';
  token.children = [alt];
  token.content = alt.content;
}

function renderWikiLink(md: MarkdownIt, meta: WikiMeta, env: WikiEnv): string {
  const escape = md.utils.escapeHtml;
  const documentPath = env?.documentPath ?? null;
  const text = meta.alias || meta.written;
  // Written as the heading's id (the anchor plug-in's default slug), so the
  // link lands on it in this preview and on any page rendered from the note.
  const fragment = meta.heading === '' ? '' : '#' + encodeURIComponent(meta.heading.toLowerCase().replace(/\s+/g, '-'));
  // A link to a heading of this same document (`[[#Heading]]`).
  if (meta.target === '') return `<a class="${WIKI_LINK_CLASS}" href="${escape(fragment)}">${escape(text)}</a>`;

  const resolved = resolveWikiTarget(env?.noteIndex ?? emptyNoteIndex, meta.target, documentPath);
  const attributes: string[] = [];
  let classes = WIKI_LINK_CLASS;
  let file: string;
  if (resolved.kind === 'found') {
    file = resolved.path;
    attributes.push(`data-wiki-path="${escape(resolved.path)}"`);
  } else if (resolved.kind === 'beside') {
    file = resolved.path;
    attributes.push(`data-wiki-path="${escape(resolved.path)}"`, `data-wiki-create="${escape(resolved.create)}"`);
  } else if (resolved.kind === 'missing') {
    file = resolved.create;
    classes += ' ' + MISSING_WIKI_LINK_CLASS;
    attributes.push(`data-wiki-create="${escape(resolved.create)}"`);
  } else {
    file = meta.target.replace(/\.md$/i, '') + '.md';
    classes += ' ' + MISSING_WIKI_LINK_CLASS;
  }
  if (meta.heading !== '') attributes.push(`data-wiki-heading="${escape(meta.heading)}"`);
  // Only the preview, which always passes the vault's notes, follows links
  // by these; an export keeps the ordinary link and no path of this disk.
  if (env?.noteIndex === undefined) attributes.length = 0;
  const href = (resolved.kind === 'nowhere' ? encodePath(file) : relativeHref(file, documentPath)) + fragment;
  const extra = attributes.map((attribute) => ' ' + attribute).join('');
  return `<a class="${classes}" href="${escape(href)}"${extra}>${escape(text)}</a>`;
}

/** `path` as a link from the document's folder (`../other/Note.md`), or absolute when untitled. */
function relativeHref(path: string, documentPath: string | null): string {
  if (!documentPath) return encodePath(path);
  const from = documentPath.split('/').slice(0, -1);
  const to = path.split('/');
  let same = 0;
  while (same < from.length && same < to.length - 1 && from[same] === to[same]) same++;
  const up = from.length - same;
  return encodePath([...Array<string>(up).fill('..'), ...to.slice(same)].join('/'));
}

function encodePath(path: string): string {
  return path.split('/').map(encodeURIComponent).join('/');
}
