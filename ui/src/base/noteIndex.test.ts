import { describe, expect, it } from 'vitest';
import { buildNoteIndex, packVaultNotes, parseWikiTarget, resolveWikiTarget, unpackVaultNotes } from './noteIndex';

const root = '/v';
const vault = buildNoteIndex(root, [
  { path: '/v/Ideas.md', modified: 1 },
  { path: '/v/projects/ideas.md', modified: 3 },
  { path: '/v/archive/projects/Ideas.md', modified: 2 },
  { path: '/v/work/Plan.MD', modified: 5 },
  { path: '/v/a/Todo.md', modified: 0 },
  { path: '/v/b/Todo.md', modified: 0 },
  { path: '/v/Café déjà.md', modified: 4 },
]);
const doc = '/v/projects/today.md';

describe('parseWikiTarget', () => {
  it.each([
    ['Note', { target: 'Note', heading: '', alias: undefined }],
    ['Note#Heading', { target: 'Note', heading: 'Heading', alias: undefined }],
    ['Note|shown text', { target: 'Note', heading: '', alias: 'shown text' }],
    [' folder/Note # Part two | Read this ', { target: 'folder/Note', heading: 'Part two', alias: 'Read this' }],
    ['#Only a heading', { target: '', heading: 'Only a heading', alias: undefined }],
    ['Note|a|b', { target: 'Note', heading: '', alias: 'a|b' }],
    ['Note|', { target: 'Note', heading: '', alias: '' }],
  ])('%j', (inner, parts) => {
    expect(parseWikiTarget(inner)).toEqual(parts);
  });
});

describe('buildNoteIndex', () => {
  it('lists newest first and writes each link as the fewest trailing folders that tell it apart', () => {
    expect(vault.notes.map((note) => [note.relative, note.link])).toEqual([
      ['work/Plan', 'Plan'],
      ['Café déjà', 'Café déjà'],
      ['projects/ideas', 'projects/ideas'],
      ['archive/projects/Ideas', 'archive/projects/Ideas'],
      ['Ideas', 'Ideas'],
      ['a/Todo', 'Todo'],
      ['b/Todo', 'b/Todo'],
    ]);
  });

  it('treats a root given with a trailing slash as the same folder', () => {
    expect(buildNoteIndex('/v/', [{ path: '/v/x/N.md' }]).notes[0]).toMatchObject({ relative: 'x/N', modified: 0 });
  });
});

describe('resolveWikiTarget', () => {
  it.each([
    ['Ideas', '/v/Ideas.md', 'the shortest path among several of that name'],
    ['IDEAS.md', '/v/Ideas.md', 'any case, with the extension'],
    ['projects/Ideas', '/v/projects/ideas.md', 'trailing folders narrowing it down'],
    ['archive/projects/ideas', '/v/archive/projects/Ideas.md', 'more folders'],
    ['plan', '/v/work/Plan.MD', 'an upper-case extension on disk'],
    ['café DÉJÀ', '/v/Café déjà.md', 'letters beyond ASCII, any case'],
    ['b/todo', '/v/b/Todo.md', 'the longer of two equally short paths'],
  ])('%s resolves to %s (%s)', (target, path) => {
    expect(resolveWikiTarget(vault, target, doc)).toEqual({ kind: 'found', path });
  });

  it.each([
    ['Nowhere', '/v/Nowhere.md'],
    ['jects/Ideas', '/v/Ideas.md'],
    ['other/Ideas', '/v/Ideas.md'],
    ['../../etc/Secret', '/v/Secret.md'],
  ])('%s is missing and would be made as %s', (target, create) => {
    expect(resolveWikiTarget(vault, target, doc)).toEqual({ kind: 'missing', create });
  });

  it('looks beside the document when no vault is open, proposing new notes there by name alone', () => {
    const none = buildNoteIndex(null, []);
    expect(resolveWikiTarget(none, 'sub/Note.md', '/home/me/a.md')).toEqual({
      kind: 'beside',
      path: '/home/me/sub/Note.md',
      create: '/home/me/Note.md',
    });
    expect(resolveWikiTarget(none, '../up/Note', '/home/me/a.md')).toMatchObject({ path: '/home/up/Note.md' });
    expect(resolveWikiTarget(none, 'Note', null)).toEqual({ kind: 'nowhere' });
  });

  it.each(['..', 'folder/', '.', '/'])('proposes no note for the name %j', (target) => {
    expect(resolveWikiTarget(vault, target, doc)).toEqual({ kind: 'nowhere' });
  });
});

describe('packVaultNotes', () => {
  it('comes back as the same notes, whatever characters the paths hold', () => {
    const notes = {
      root: '/v',
      files: [
        { path: '/v/a.md', modified: 5 },
        { path: '/v/line\nbreak.md', modified: 0 },
        { path: '/v/ünï ☃.md', modified: 1.7e12 },
        { path: '/v/no-time.md' },
      ],
    };
    expect(unpackVaultNotes(packVaultNotes(notes))).toEqual({
      root: '/v',
      files: notes.files.map((file) => ({ path: file.path, modified: file.modified ?? 0 })),
    });
    expect(unpackVaultNotes(packVaultNotes({ root: null, files: [] }))).toEqual({ root: null, files: [] });
  });
});

describe('buildNoteIndex on a listing longer than a step', () => {
  it('lists newest first, ties by the shorter path', () => {
    const files = Array.from({ length: 2500 }, (_, i) => ({ path: `/v/${'d/'.repeat(i % 3)}n${i}.md`, modified: (i * 37) % 11 }));
    const order = buildNoteIndex('/v', files).notes.map((note) => note.path);
    const expected = [...files]
      .sort((a, b) => b.modified - a.modified || a.path.length - b.path.length || (a.path < b.path ? -1 : a.path > b.path ? 1 : 0))
      .map((file) => file.path);
    expect(order).toEqual(expected);
  });
});
