import type MarkdownIt from 'markdown-it';
import { describe, expect, it } from 'vitest';
import { createMarkdownParser } from './markdownParser';

/**
 * A parser whose block state counts how often any rule reads where a line
 * ends: a measure of the block parse's work that does not depend on the
 * machine's speed.
 */
function countingParser(): { md: MarkdownIt; reads: () => number } {
  const md = createMarkdownParser();
  let reads = 0;
  const Base = md.block.State;
  md.block.State = class extends Base {
    constructor(...args: ConstructorParameters<typeof Base>) {
      super(...args);
      this.eMarks = new Proxy(this.eMarks, {
        get(target, key, receiver) {
          if (typeof key === 'string') reads++;
          return Reflect.get(target, key, receiver);
        },
      });
    }
  } as typeof Base;
  return { md, reads: () => reads };
}

function workFor(line: string, lines: number): number {
  const { md, reads } = countingParser();
  md.parse(line.repeat(lines), {});
  return reads();
}

describe('display math without a closing line', () => {
  // Each opener used to scan to the end of its block, so twice the lines cost four times the work.
  it.each([
    ['"$$" lines', '$$ x + y\n'],
    ['"> $$" lines', '> $$ x + y\n'],
    ['"$$" lines after a blank line each', '$$ x + y\n\n'],
  ])('costs work in proportion to the document: %s', (_, line) => {
    const small = workFor(line, 400);
    const large = workFor(line, 800);
    expect(large / small).toBeLessThan(2.5);
  });

  it.each([
    ['a later closing line still closes the first opener', '$$ a\n$$ b\ntext\n$$\n', 1],
    ['openers inside a quote leave the formula after it alone', '> $$ a\n> $$ b\n\n$$\nx\n$$\n', 1],
    ['openers in a list item leave the formula after the list alone', '- $$ a\n  $$ b\n\n$$\nx\n$$\n', 1],
    ['a formula follows unclosed openers in a quote that runs on', '$$\ny\n$$\n> $$ a\n> $$ b\n', 1],
    ['nothing closes', '$$ a\n$$ b\n> $$ c\n', 0],
  ])('%s', (_, source, formulas) => {
    const tokens = createMarkdownParser().parse(source, {});
    expect(tokens.filter((token) => token.type === 'katex_block')).toHaveLength(formulas);
  });
});
