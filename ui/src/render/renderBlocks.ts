import type Token from 'markdown-it/lib/token.mjs';
import { markdownParser } from './markdownParser';
import { renderFailure } from './renderMarkdown';

/**
 * The same HTML as `renderMarkdown`, cut at the article's top-level blocks:
 * joined, the pieces give exactly `renderMarkdown(source)`. The preview uses
 * the pieces as keys to patch only the blocks that changed.
 */
export function renderBlocks(source: string): string[] {
  try {
    const env = {};
    const tokens = markdownParser.parse(source, env);
    const blocks: string[] = [];
    for (const [start, end] of topLevelRanges(tokens)) {
      const html = markdownParser.renderer.render(tokens.slice(start, end), markdownParser.options, env);
      if (html !== '') blocks.push(html);
    }
    return blocks;
  } catch (e) {
    return [renderFailure(source, e)];
  }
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
