import { describe, expect, it } from 'vitest';
import { runToEnd } from '../base/timeSlices';
import type { SearchHit, VaultEntry } from './vaultCommands';
import type { VaultChanges } from './vaultCommands';
import {
  canSearch,
  filterFiles,
  indexNames,
  initialVaultState,
  mergeVaultChanges,
  parseListing,
  shortenRoot,
  vaultReducer,
  type VaultEvent,
  type VaultState,
} from './vaultState';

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

describe('filterFiles narrowing from earlier texts', () => {
  // Names where a text's match set is not its prefix's: "ab" and "xab" share
  // names, and a text typed in the middle ("aXb" after "ab") must not narrow from "ab".
  const names = ['ab.md', 'xab.md', 'AXB.md', 'b-a.md', 'Xa-b.md', 'abab.md', 'ba.md', 'x.md', 'ÀB.md', 'àbx.md'];
  const naive = (filter: string) => names.filter((n) => n.toLowerCase().includes(filter.toLowerCase()));

  it.each([
    ['typing a word and taking it back', ['a', 'ab', 'aba', 'abab', 'aba', 'ab', 'a', '']],
    ['a key typed before what was there', ['b', 'ab', 'xab', 'ab', 'b']],
    ['a key typed in the middle', ['ab', 'axb', 'ab', 'a.b']],
    ['case and accents', ['À', 'àB', 'ÀBX', 'a', 'A']],
    ['more texts than are remembered', Array.from({ length: 40 }, (_, i) => ['a', 'b', 'x', 'ab', 'ba', '.md'][i % 6] + (i % 4 === 0 ? '' : 'b'))],
  ])('%s', (_what, typed) => {
    const index = indexNames(names.map((n) => entry(`/v/${n}`)));
    for (const filter of typed) expect(filterFiles(index, filter).map((e) => e.name), filter).toEqual(naive(filter));
  });

  it('filters a merged listing by its names, not the ones before the merge', () => {
    const files = ['alpha.md', 'beta.md', 'gamma.md'].map((n) => entry(`/v/${n}`));
    const before = indexNames(files);
    expect(filterFiles(before, 'a').map((e) => e.name)).toEqual(['alpha.md', 'beta.md', 'gamma.md']);
    const merged = mergeVaultChanges(files, [entry('/v/Delta.md'), entry('/v/zeta.md')], ['/v/gamma.md']);
    expect(filterFiles(indexNames(merged), 'a').map((e) => e.name)).toEqual(['alpha.md', 'beta.md', 'Delta.md', 'zeta.md']);
    expect(filterFiles(indexNames(merged), 'ELT').map((e) => e.name)).toEqual(['Delta.md']);
  });
});

describe('parseListing', () => {
  const text = (batches: VaultEntry[][]) => batches.map((batch) => JSON.stringify(batch) + '\n').join('');

  it.each<[string, VaultEntry[][]]>([
    ['an empty listing', []],
    ['one batch', [[entry('/v/a.md'), entry('/v/B.md')]]],
    ['several batches, one of them empty', [[entry('/v/a.md')], [], [entry('/v/b\nc.md'), entry('/v/"q".md')], [entry('/v/z.md')]]],
  ])('reads %s in order', (_what, batches) => {
    const files = runToEnd(parseListing(text(batches)));
    expect(files).toEqual(batches.flat());
    // The names are indexed on the way, so the pane finds them ready.
    expect(indexNames(files).files).toBe(files);
  });

  it('fails on a text that is not a listing, so the caller keeps what it had', () => {
    expect(() => runToEnd(parseListing('[{"path":"/v/a.md"\n'))).toThrow();
  });
});

describe('mergeVaultChanges', () => {
  // Listings are written as paths below /v in the host's order; `size` tells apart entries of one path.
  const listing = (paths: string[]) => paths.map((p) => entry(`/v/${p}`));
  const paths = (entries: VaultEntry[]) => entries.map((e) => e.path.slice(3) + (e.size === 1 ? '' : `#${e.size}`));

  it.each<[string, string[], string[], string[], string[]]>([
    ['adds in name order', ['a.md', 'c.md'], ['b.md', 'd.md', '0.md'], [], ['0.md', 'a.md', 'b.md', 'c.md', 'd.md']],
    ['orders by lower-cased name, not by path', ['x/Apple.md', 'banana.md'], ['z/apricot.md', 'a/Cherry.md'], [], ['x/Apple.md', 'z/apricot.md', 'banana.md', 'a/Cherry.md']],
    ['puts an equal name after the listed one', ['a/note.md', 'b/zeta.md'], ['c/Note.md'], [], ['a/note.md', 'c/Note.md', 'b/zeta.md']],
    ['removes', ['a.md', 'b.md', 'c.md'], [], ['b.md', 'not-listed.md'], ['a.md', 'c.md']],
    ['renames as one removal and one addition', ['a.md', 'm.md'], ['z.md'], ['a.md'], ['m.md', 'z.md']],
    ['moves a folder', ['old/a.md', 'old/b.md', 'top.md'], ['new/a.md', 'new/b.md'], ['old/a.md', 'old/b.md'], ['new/a.md', 'new/b.md', 'top.md']],
    ['adds to an empty listing', [], ['b.md', 'a.md'], [], ['a.md', 'b.md']],
    ['removes everything', ['a.md', 'b.md'], [], ['a.md', 'b.md'], []],
  ])('%s', (_what, before, added, removed, after) => {
    const result = mergeVaultChanges(listing(before), listing(added), removed.map((p) => `/v/${p}`));
    expect(paths(result)).toEqual(after);
  });

  it('replaces a file written again instead of listing it twice, the latest entry winning', () => {
    const grown = { ...entry('/v/b.md'), size: 7 };
    const larger = { ...entry('/v/b.md'), size: 9 };
    expect(paths(mergeVaultChanges(listing(['a.md', 'b.md', 'c.md']), [grown, larger], []))).toEqual(['a.md', 'b.md#9', 'c.md']);
  });

  it('keeps the same array when nothing listed changes, so the pane does not draw again', () => {
    const files = listing(['a.md']);
    expect(mergeVaultChanges(files, [], ['/v/other.md'])).toBe(files);
    expect(mergeVaultChanges(files, [], [])).toBe(files);
  });

  it('agrees with sorting the whole listing again', () => {
    const names = Array.from({ length: 300 }, (_, i) => `f${(i * 7919) % 1000}-${i % 3 === 0 ? 'A' : 'a'}.md`);
    const sortAll = (entries: VaultEntry[]) =>
      [...entries].sort((x, y) => (x.name.toLowerCase() < y.name.toLowerCase() ? -1 : x.name.toLowerCase() > y.name.toLowerCase() ? 1 : 0));
    const start = sortAll(listing(names.slice(0, 200)));
    const removed = start.filter((_, i) => i % 5 === 0).map((e) => e.path);
    const added = listing(names.slice(200));
    const kept = start.filter((e) => !removed.includes(e.path));
    expect(paths(mergeVaultChanges(start, added, removed))).toEqual(paths(sortAll([...kept, ...added])));
  });
});

describe('vault changes in the reducer', () => {
  const changes = (added: string[], removed: string[] = [], extra: Partial<VaultChanges> = {}): VaultEvent => ({
    type: 'changed',
    changes: { root: '/notes', added: added.map((p) => entry(p)), removed, rescanning: false, ...extra },
  });
  const names = (state: VaultState) => state.files.map((e) => e.path);

  it('applies a change that arrives while a listing is on its way on top of that listing', () => {
    const state = run([{ type: 'listing', ticket: 1 }, changes(['/notes/new.md']), { type: 'listed', ticket: 1, files: [entry('/notes/a.md')] }], withRoot);
    expect(names(state)).toEqual(['/notes/a.md', '/notes/new.md']);
  });

  it('applies changes to the shown listing once it is there', () => {
    const listed = run([{ type: 'listing', ticket: 1 }, { type: 'listed', ticket: 1, files: [entry('/notes/a.md')] }], withRoot);
    expect(names(run([changes(['/notes/b.md'], ['/notes/a.md'])], listed))).toEqual(['/notes/b.md']);
  });

  it('ignores changes of a folder no longer shown', () => {
    const listed = run([{ type: 'listing', ticket: 1 }, { type: 'listed', ticket: 1, files: [] }], withRoot);
    const other: VaultEvent = { type: 'changed', changes: { root: '/elsewhere', added: [entry('/elsewhere/x.md')], removed: [], rescanning: true } };
    expect(vaultReducer(listed, other)).toBe(listed);
  });

  it('remembers that the folder is rescanned until another folder is chosen', () => {
    const rescanned = run([changes([], [], { rescanning: true }), changes(['/notes/x.md'])], withRoot);
    expect(rescanned.rescanning).toBe(true);
    expect(vaultReducer(rescanned, { type: 'root', root: '/other' }).rescanning).toBe(false);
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
