import { describe, expect, it } from 'vitest';
import { hostJson } from './transport';

describe('hostJson', () => {
  it.each([
    ['a lone high half', 'ab\uD83Dcd', 'ab\uFFFDcd'],
    ['a lone low half', '\uDE00end', '\uFFFDend'],
    ['two lone halves in a row', '\uDE00\uDE01', '\uFFFD\uFFFD'],
    ['a low half before a high half (not a pair)', '\uDE00\uD83D', '\uFFFD\uFFFD'],
    ['a whole emoji', 'smile 😀', 'smile 😀'],
    ['backslashes the user typed before "ud83d"', 'C:\\ud83d \\\\ud83d', 'C:\\ud83d \\\\ud83d'],
    ['an escaped backslash before a lone half', '\\\uD83D', '\\\uFFFD'],
  ])('%s', (_case, text, expected) => {
    const json = hostJson({ command: 'write_journal', args: { content: text } });
    expect(json).not.toMatch(/(^|[^\\])(\\\\)*\\ud[89a-f]/);
    expect(JSON.parse(json).args.content).toBe(expected);
  });

  it('leaves a message without lone halves exactly as JSON.stringify writes it', () => {
    const message = { command: 'save', args: { path: '/tmp/a "b".md', content: 'x\n\t\\y 😀' } };
    expect(hostJson(message)).toBe(JSON.stringify(message));
  });
});
