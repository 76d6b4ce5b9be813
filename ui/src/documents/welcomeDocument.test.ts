import { describe, expect, it } from 'vitest';
import { welcomeDocument } from './welcomeDocument';

describe('welcome document', () => {
  const lines = welcomeDocument.split('\n');

  it('has 41 lines, each ending with a line break', () => {
    expect(welcomeDocument.endsWith('\n')).toBe(true);
    expect(lines).toHaveLength(42);
    expect(lines[41]).toBe('');
  });

  it.each([
    [1, '# Welcome to Velloran Pro'],
    [7, '- **Tabs** \u2014 open many files at once (Ctrl+T new tab, Ctrl+W close)'],
    [17, '> \u{1F4A1} **Tip:** start typing `/` on an empty line to open the slash menu.'],
    [21, '$$ \\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2} $$'],
    [27, '  A[Idea] --> B[Draft]'],
    [41, 'Press **Ctrl+O** to open any `.md` file. Drag and drop also works.'],
  ])('line %i reads %j', (n, text) => {
    expect(lines[n - 1]).toBe(text);
  });

  it('uses em dashes after every bold word of the feature list', () => {
    expect(lines.slice(6, 11).every((l) => l.includes('** \u2014 '))).toBe(true);
    expect(welcomeDocument).not.toMatch(/ -- | \u2013 /);
  });
});
