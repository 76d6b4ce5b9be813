import type MarkdownIt from 'markdown-it';
import type { StateInline } from 'markdown-it';
import { texToHtml } from './texToHtml';

const DOLLAR = 0x24; /* $ */

/**
 * `$…$` inline math. The closing dollar is simply the next one in the inline
 * text: nothing between the two (backslashes, brackets, backticks) shields it.
 * Code spans and `\$` never reach here because their rules run first.
 */
function katexInlineRule(state: StateInline, silent: boolean): boolean {
  const start = state.pos;
  if (state.src.charCodeAt(start) !== DOLLAR) return false;

  const close = state.src.indexOf('$', start + 1);
  if (close < 0 || close >= state.posMax) return false;

  const content = state.src.slice(start + 1, close);
  // "$5 and $10" must stay prose: content may not touch its dollars with white space.
  if (content.length === 0 || /^\s|\s$/.test(content)) return false;

  if (!silent) {
    const token = state.push('katex_inline', 'span', 0);
    token.content = content;
    token.markup = '$';
  }
  state.pos = close + 1;
  return true;
}

export function katexInline(md: MarkdownIt): void {
  md.inline.ruler.after('escape', 'katex_inline', katexInlineRule);
  md.renderer.rules.katex_inline = (tokens, idx) => texToHtml(tokens[idx].content, false);
}
