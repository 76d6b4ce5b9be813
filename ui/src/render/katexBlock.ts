import type MarkdownIt from 'markdown-it';
import type { StateBlock } from 'markdown-it';
import { texToHtml } from './texToHtml';

const DOLLAR = 0x24; /* $ */

/**
 * `$$ … $$` display math, on one line or spread over several. Blank lines
 * inside do not end it; without a closing line it is not math at all and the
 * lines fall through to the other block rules.
 */
function katexBlockRule(state: StateBlock, startLine: number, endLine: number, silent: boolean): boolean {
  const open = state.bMarks[startLine] + state.tShift[startLine];
  const openEnd = state.eMarks[startLine];
  if (open + 2 > openEnd) return false;
  if (state.src.charCodeAt(open) !== DOLLAR || state.src.charCodeAt(open + 1) !== DOLLAR) return false;

  const first = state.src.slice(open, openEnd);
  let content: string;
  let closeLine = -1;

  // Trailing white space is kept on purpose: "$$ " does not close a block.
  if (first.length >= 4 && first.endsWith('$$')) {
    content = first.slice(2, -2);
    closeLine = startLine;
  } else {
    content = first.slice(2) + '\n';
    for (let line = startLine + 1; line < endLine; line++) {
      const begin = state.bMarks[line] + state.tShift[line];
      const end = state.eMarks[line];
      // A non-blank line indented less than the enclosing block (a list item,
      // say) has left that block.
      if (begin < end && state.sCount[line] < state.blkIndent) break;
      const text = state.src.slice(begin, end);
      if (text.endsWith('$$')) {
        content += text.slice(0, -2);
        closeLine = line;
        break;
      }
      content += text + '\n';
    }
  }

  if (closeLine < 0) return false;
  if (silent) return true;

  const token = state.push('katex_block', 'div', 0);
  token.block = true;
  token.content = content.trim();
  token.markup = '$$';
  token.map = [startLine, closeLine + 1];
  state.line = closeLine + 1;
  return true;
}

export function katexBlock(md: MarkdownIt): void {
  md.block.ruler.after('blockquote', 'katex_block', katexBlockRule, {
    alt: ['paragraph', 'reference', 'blockquote', 'list'],
  });
  md.renderer.rules.katex_block = (tokens, idx) => texToHtml(tokens[idx].content, true);
}
