import { describe, expect, it } from 'vitest';
import type { SearchHit, VaultEntry } from './vaultCommands';
import { canSearch, filterFiles, indexNames, initialVaultState, shortenRoot, vaultReducer, type VaultEvent, type VaultState } from './vaultState';

const entry = (path: string, isDir = false): VaultEntry => ({ path, name: path.slice(path.lastIndexOf('/') + 1), isDir, size: 1 });
const hit = (path: string, line: number): SearchHit => ({ path, line, text: 'text' });
const run = (events: VaultEvent[], from: VaultState = initialVaultState) => events.reduce(vaultReducer, from);
const withRoot = run([{ type: 'root', root: '/notes' }]);

describe('shortenRoot', () => {
  it.each([
    ['D:\\Notes', 'D:\\Notes'],
    ['C:\\Users\\ann', 'C:\\Users\\ann'],
    ['C:\\Users\\ann\\Notes\\Work', 'C:\\…\\Notes\\Work'],
    ['/home/ann', '/home/ann'],
    ['/home/ann/Notes/Work', '/…/Notes/Work'],
    ['notes/a/b/c', 'notes/…/b/c'],
  ])('%s shows as %s', (root, shown) => {
    expect(shortenRoot(root)).toBe(shown);
  });
});

describe('filterFiles', () => {
  const index = indexNames(['/v/README.md', '/v/Ideas-ready.md', '/v/b/notes.md', '/v/Area.md', '/v/dir.md'].map((p) => entry(p, p === '/v/dir.md')));
  const names = (filter: string) => filterFiles(index, filter).map((e) => e.name);

  it.each([
    ['', ['README.md', 'Ideas-ready.md', 'notes.md', 'Area.md']],
    ['rea', ['README.md', 'Ideas-ready.md', 'Area.md']],
    ['READ', ['README.md', 'Ideas-ready.md']],
    ['s.m', ['notes.md']],
    // Untrimmed: a space is looked for like any other character.
    [' ', []],
    ['b/', []],
    ['dir', []],
  ])('%j shows %j', (filter, shown) => {
    expect(names(filter)).toEqual(shown);
  });
});

describe('vaultReducer', () => {
  it('applies only the newest listing', () => {
    const older = [entry('/old/a.md')];
    const newer = [entry('/new/b.md')];
    const state = run([
      { type: 'listing', ticket: 1 },
      { type: 'listing', ticket: 2 },
      { type: 'listed', ticket: 2, files: newer },
      { type: 'listed', ticket: 1, files: older },
    ], withRoot);
    expect(state.files).toBe(newer);
  });

  it('shows only the newest search when Enter is pressed again before the first answer', () => {
    const first = [hit('/notes/a.md', 1)];
    const second = [hit('/notes/b.md', 2)];
    const asked = run([{ type: 'filter', text: 'ab' }, { type: 'search', ticket: 1 }, { type: 'search', ticket: 2 }], withRoot);
    expect(vaultReducer(asked, { type: 'found', ticket: 1, hits: first })).toMatchObject({ results: null, searching: true });
    const answered = run([{ type: 'found', ticket: 2, hits: second }, { type: 'found', ticket: 1, hits: first }], asked);
    expect(answered).toMatchObject({ results: second, searching: false });
  });

  it.each<[string, VaultEvent]>([
    ['editing the filter', { type: 'filter', text: 'abc' }],
    ['choosing another folder', { type: 'root', root: '/elsewhere' }],
  ])('forgets a running search after %s', (_what, event) => {
    const state = run([{ type: 'filter', text: 'ab' }, { type: 'search', ticket: 1 }, event, { type: 'found', ticket: 1, hits: [hit('/notes/a.md', 1)] }], withRoot);
    expect(state).toMatchObject({ searching: false, results: null });
  });

  it('goes back to the file list when the filter changes, and keeps hits when another folder is chosen', () => {
    const hits = [hit('/notes/a.md', 12)];
    const found = run([{ type: 'filter', text: 'ab' }, { type: 'search', ticket: 1 }, { type: 'found', ticket: 1, hits }], withRoot);
    expect(found.results).toBe(hits);
    expect(vaultReducer(found, { type: 'root', root: '/other' })).toMatchObject({ results: hits, filter: 'ab', root: '/other' });
    expect(vaultReducer(found, { type: 'filter', text: 'a' })).toMatchObject({ results: null, filter: 'a' });
  });
});

describe('canSearch', () => {
  it.each([
    ['/notes', 'ab', true],
    ['/notes', 'a', false],
    ['/notes', '   ', false],
    ['/notes', ' a', true],
    ['/notes', 'é', false],
    [null, 'ab', false],
  ])('root %j, filter %j: %j', (root, filter, expected) => {
    expect(canSearch({ ...initialVaultState, root, filter })).toBe(expected);
  });
});
