import type MarkdownIt from 'markdown-it';
import type { StateBlock } from 'markdown-it';
import { texToHtml } from './texToHtml';

const DOLLAR = 0x24; /* $ */

/**
 * Lines known to hold no closing line for an opener above them: a scan from
 * `from` found none before `stop`, where the enclosing block ends. Without it
 * every unclosed opener scans to the end of the block, and markdown-it tries
 * the rule on each line (and again as a paragraph's possible end), which made
 * 100 KB of such lines take 300 times as long as prose.
 *
 * The note holds for scans in the same block (same end, same indent); a block
 * nested in it sees a suffix of each line, so it finds no closer there either.
 */
interface Unclosed {
  endLine: number;
  blkIndent: number;
  from: number;
  stop: number;
}

const unclosed = new WeakMap<StateBlock, Unclosed>();

/** The line that closes a block opened above `from`, or -1 when none does before the block ends. */
function closingLine(state: StateBlock, from: number, endLine: number): number {
  const known = unclosed.get(state);
  if (
    known &&
    known.endLine === endLine &&
    known.blkIndent === state.blkIndent &&
    from >= known.from &&
    from <= known.stop
  ) {
    return -1;
  }
  let line = from;
  for (; line < endLine; line++) {
    const begin = state.bMarks[line] + state.tShift[line];
    const end = state.eMarks[line];
    // A non-blank line indented less than the enclosing block (a list item,
    // say) has left that block.
    if (begin < end && state.sCount[line] < state.blkIndent) break;
    // Trailing white space is kept on purpose: "$$ " does not close a block.
    if (end - begin >= 2 && state.src.charCodeAt(end - 1) === DOLLAR && state.src.charCodeAt(end - 2) === DOLLAR) {
      return line;
    }
  }
  unclosed.set(state, { endLine, blkIndent: state.blkIndent, from, stop: line });
  return -1;
}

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
  let closeLine: number;
  if (first.length >= 4 && first.endsWith('$$')) {
    closeLine = startLine;
  } else {
    closeLine = closingLine(state, startLine + 1, endLine);
  }
  if (closeLine < 0) return false;
  if (silent) return true;

  let content: string;
  if (closeLine === startLine) {
    content = first.slice(2, -2);
  } else {
    content = first.slice(2) + '\n';
    for (let line = startLine + 1; line <= closeLine; line++) {
      const text = state.src.slice(state.bMarks[line] + state.tShift[line], state.eMarks[line]);
      content += line === closeLine ? text.slice(0, -2) : text + '\n';
    }
  }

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
