import { describe, expect, it } from 'vitest';
import { shortenPath } from './paths';
import { isDirty, tabTitle } from '../documents/documentTab';

describe('shortenPath', () => {
  const exactly48 = 'C:\\notes\\' + 'a'.repeat(36) + '.md';
  const single49 = 'b'.repeat(46) + '.md';

  it.each([
    ['short path whole', 'C:\\notes\\a.md', 'C:\\notes\\a.md'],
    ['48 characters whole', exactly48, exactly48],
    ['49 characters in one segment', single49, `…${single49.slice(1)}`],
    ['two segments keep the tail', 'D:' + '\\' + 'c'.repeat(50) + '.md', `…${'c'.repeat(45)}.md`],
    [
      'Windows path keeps first and last two segments',
      'D:\\work\\archive\\2024\\projects\\notes\\meeting-minutes-final.md',
      'D:\\…\\notes\\meeting-minutes-final.md',
    ],
    [
      'POSIX path keeps its own separator',
      '/home/ana/documents/archive/2024/notes/meeting-minutes-final.md',
      '/…/notes/meeting-minutes-final.md',
    ],
    [
      'mixed separators follow the first one',
      'D:/work/archive/2024/projects\\notes\\meeting-minutes-final.md',
      'D:/…/notes/meeting-minutes-final.md',
    ],
    ['emoji count as one character each', '📝'.repeat(48), '📝'.repeat(48)],
    ['a cut never splits an emoji', 'x' + '📝'.repeat(48), `…${'📝'.repeat(48)}`],
    ['a cut right after an emoji keeps it whole', '📝'.repeat(2) + 'y'.repeat(47), `…📝${'y'.repeat(47)}`],
  ])('%s', (_name, path, shown) => {
    expect(shortenPath(path)).toBe(shown);
  });

  it('may stay longer than the limit when the last two segments are long', () => {
    const path = `C:\\a\\b\\${'x'.repeat(30)}\\${'y'.repeat(30)}.md`;
    expect(shortenPath(path)).toBe(`C:\\…\\${'x'.repeat(30)}\\${'y'.repeat(30)}.md`);
  });
});

describe('tab title', () => {
  it.each([
    [undefined, 'untitled.md'],
    ['', 'untitled.md'],
    ['C:\\docs\\notes.md', 'notes.md'],
    ['/home/ana/todo.markdown', 'todo.markdown'],
    ['C:\\docs/mixed\\last.md', 'last.md'],
    ['plain.md', 'plain.md'],
  ])('%s is titled %s', (filePath, title) => {
    expect(tabTitle({ filePath })).toBe(title);
  });
});

describe('dirty rule', () => {
  it.each([
    ['same text', 'a', 'a', false],
    ['edited', 'ab', 'a', true],
    ['line ending differs', 'a\r\n', 'a\n', true],
    ['trailing space differs', 'a ', 'a', true],
    ['both empty', '', '', false],
  ])('%s', (_name, content, savedContent, dirty) => {
    expect(isDirty({ content, savedContent })).toBe(dirty);
  });
});
