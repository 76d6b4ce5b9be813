import { describe, expect, it } from 'vitest';
import { hasConflictMarkers, originalOf } from './syncConflicts';

describe('conflict copies', () => {
  it.each<[string, string | null]>([
    ['/n/note.sync-conflict-20261217-101500-ABCDEF.md', '/n/note.md'],
    ['/n/note.sync-conflict-20261217-101500-ABCDEF1.md', '/n/note.md'],
    ['/n/my.notes.sync-conflict-20261217-101500-ABCDEF1.md', '/n/my.notes.md'],
    ['/n/README.sync-conflict-20261217-101500-ABCDEF1', '/n/README'],
    ['/n/note (conflicted copy 2026-12-17).md', '/n/note.md'],
    ["/n/note (Ann's conflicted copy 2026-12-17).md", '/n/note.md'],
    ["/n/note (Laptop's conflicted copy 2026-12-17 (1)).md", '/n/note.md'],
    ['/n/note (conflicted copy 2026-12-17 101500).md', '/n/note.md'],
    ['/n/note (conflict 2026-12-17 101500).md', '/n/note.md'],
    ['/n/note (conflict 2026-12-17 101500 2).md', '/n/note.md'],
    ['/n/sub (conflicted copy 2026-12-17)/note.md', null],
    ['/n/note.md', null],
    ['/n/note (conflicted copy).md', null],
    ['/n/note.sync-conflict-2026-ABC.md', null],
    ['/n/about conflicts (conflict notes).md', null],
  ])('%s', (path, original) => {
    expect(originalOf(path)).toBe(original);
  });
});

describe('conflict markers left in a text', () => {
  it.each<[string, string, boolean]>([
    ['a whole block', 'a\n<<<<<<< HEAD\nmine\n=======\ntheirs\n>>>>>>> branch\nb\n', true],
    ['in CRLF', '<<<<<<< Mine\r\nmine\r\n=======\r\ntheirs\r\n>>>>>>> On disk\r\n', true],
    ['a Setext heading and a rule only', 'Title\n=======\n\n>>>>>>> quoted\n', false],
    ['markers out of order', '>>>>>>> x\n=======\n<<<<<<< y\n', false],
    ['markers inside a line', 'a <<<<<<< b\n=======\nc >>>>>>> d\n', false],
  ])('%s', (_name, text, expected) => {
    expect(hasConflictMarkers(text)).toBe(expected);
  });
});
