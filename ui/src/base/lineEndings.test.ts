import { describe, expect, it } from 'vitest';
import { lineBreakOf, uniformLineBreaks } from './lineEndings';

describe('line endings', () => {
  it.each([
    ['no break at all', 'one line', '\n', 'one line'],
    ['LF', 'a\nb\n', '\n', 'a\nb\n'],
    ['CRLF', 'a\r\nb\r\n', '\r\n', 'a\r\nb\r\n'],
    ['CR alone', 'a\rb\r', '\r', 'a\rb\r'],
    ['mixed, CRLF first', 'a\r\nb\nc\rd\r\n', '\r\n', 'a\r\nb\r\nc\r\nd\r\n'],
    ['mixed, LF first', 'a\nb\r\nc', '\n', 'a\nb\nc'],
  ])('%s: the first break found is the document\'s, for every line', (_, text, lineBreak, uniform) => {
    expect(lineBreakOf(text)).toBe(lineBreak);
    expect(uniformLineBreaks(text)).toBe(uniform);
  });

  it('hands back a text with one kind of break as the very same string', () => {
    const text = 'x\r\n'.repeat(1000);
    expect(uniformLineBreaks(text)).toBe(text);
  });
});
