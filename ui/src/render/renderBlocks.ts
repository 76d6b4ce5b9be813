import type Token from 'markdown-it/lib/token.mjs';
import { emptyNoteIndex, type NoteIndex } from '../base/noteIndex';
import { markdownParser } from './markdownParser';
import { renderFailure } from './renderMarkdown';

/**
 * The same HTML as `renderMarkdown`, cut at the article's top-level blocks:
 * joined, the pieces give exactly `renderMarkdown(source)`. The preview uses
 * the pieces as keys to patch only the blocks that changed.
 */
export function renderBlocks(source: string, documentPath: string | null = null, noteIndex: NoteIndex = emptyNoteIndex): string[] {
  return createBlocksRenderer()(source, documentPath, noteIndex);
}

/**
 * `renderBlocks` for a document rendered again and again as it is edited.
 * Highlighting code and typesetting math are most of a render's cost, and an
 * edit changes one block; so the whole document is parsed every time (which
 * settles every block's tokens, footnote numbers and heading ids), but a
 * block rendered last time from the same tokens reuses its HTML.
 */
export function createBlocksRenderer(): (source: string, documentPath?: string | null, noteIndex?: NoteIndex) => string[] {
  let cache = new Map<string, string>();
  let lastReferences = '';
  let lastPath: string | null = null;
  let lastIndex = emptyNoteIndex;
  return (source, documentPath = null, noteIndex = emptyNoteIndex) => {
    try {
      const env: { references?: unknown; documentPath: string | null; noteIndex: NoteIndex } = { documentPath, noteIndex };
      const tokens = markdownParser.parse(source, env);
      // A reference definition changes the links of blocks that did not
      // change, another folder (a Save As) their relative pictures, and
      // notes added to or removed from the vault their wiki links.
      const references = JSON.stringify(env.references ?? {});
      if (references !== lastReferences || documentPath !== lastPath || noteIndex !== lastIndex) cache = new Map();
      lastReferences = references;
      lastPath = documentPath;
      lastIndex = noteIndex;

      const lines = lineStarts(source);
      const next = new Map<string, string>();
      const blocks: string[] = [];
      for (const [start, end] of topLevelRanges(tokens)) {
        const key = blockKey(source, lines, tokens, start, end);
        let html = key === undefined ? undefined : cache.get(key);
        html ??= markdownParser.renderer.render(tokens.slice(start, end), markdownParser.options, env);
        if (key !== undefined) next.set(key, html);
        if (html !== '') blocks.push(html);
      }
      cache = next;
      return blocks;
    } catch (e) {
      cache = new Map();
      return [renderFailure(source, e)];
    }
  };
}

/**
 * What a block's HTML follows from: its source lines, plus what the rest of
 * the document decides about it (its headings' ids, its footnote numbers).
 * Undefined for a block that does not come from lines of its own, such as
 * the footnote list, which is rendered every time.
 */
function blockKey(source: string, lines: number[], tokens: Token[], start: number, end: number): string | undefined {
  const map = tokens[start].map;
  if (!map) return undefined;
  let key = source.slice(lines[map[0]], lines[Math.min(map[1], lines.length - 1)]);
  for (let i = start; i < end; i++) {
    const token = tokens[i];
    if (token.type === 'heading_open') key += `\u0000#${token.attrGet('id') ?? ''}`;
    for (const child of token.children ?? []) {
      if (child.type === 'footnote_ref') key += `\u0000^${child.meta.id}:${child.meta.subId}`;
    }
  }
  return key;
}

/** Offsets where each line of `source` starts, and one past the end. */
function lineStarts(source: string): number[] {
  const starts = [0];
  for (let i = source.indexOf('\n'); i >= 0; i = source.indexOf('\n', i + 1)) starts.push(i + 1);
  starts.push(source.length);
  return starts;
}

/** [start, end) token ranges of each top-level block, found by balancing open and close tokens. */
function topLevelRanges(tokens: Token[]): Array<[number, number]> {
  const ranges: Array<[number, number]> = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < tokens.length; i++) {
    if (depth === 0) start = i;
    depth += tokens[i].nesting;
    if (depth <= 0) {
      depth = 0;
      ranges.push([start, i + 1]);
    }
  }
  if (depth > 0) ranges.push([start, tokens.length]);
  return ranges;
}
