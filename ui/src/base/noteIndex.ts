import { runToEnd, sortInSteps, STEP_ENTRIES, type Sliced } from './timeSlices';

/** One Markdown file of the vault, as the index keeps it. */
export interface IndexedNote {
  /** Absolute path on disk. */
  path: string;
  /** Path below the vault root without the Markdown extension, as written on disk (`folder/Note`). */
  relative: string;
  /** The file's name without the extension. */
  name: string;
  /** Last modification, ms since the epoch; 0 when unknown. */
  modified: number;
  /**
   * What a wiki link to this note is written as: the bare name, or as many
   * trailing folders as tell it apart from the other notes of that name.
   */
  link: string;
  /** `link` in lower case, for filtering on every key. */
  lowerLink: string;
}

/** The vault's notes by name, built once per listing so that nothing is rescanned per keystroke. */
export interface NoteIndex {
  /** The vault folder; null when no vault is open (wiki links then resolve beside the document). */
  root: string | null;
  /** Every note, newest first. */
  notes: IndexedNote[];
  /** Lower-cased name without extension → the notes of that name, shortest path first. */
  byName: Map<string, IndexedNote[]>;
}

export const emptyNoteIndex: NoteIndex = Object.freeze({ root: null, notes: [], byName: new Map() }) as NoteIndex;

const MARKDOWN_EXTENSION = /\.(md|markdown|mdown|mkd|mkdn)$/i;

/** Builds the index from the vault's listing (absolute paths below `root`, with their modification times). */
export function buildNoteIndex(root: string | null, files: ReadonlyArray<{ path: string; modified?: number }>): NoteIndex {
  return runToEnd(noteIndexSteps(root, files));
}

/** buildNoteIndex in steps (timeSlices.ts): a vault of 100,000 notes takes longer than a frame. */
export function* noteIndexSteps(root: string | null, files: ReadonlyArray<{ path: string; modified?: number }>): Sliced<NoteIndex> {
  if (root === null) return emptyNoteIndex;
  const prefix = root.endsWith('/') ? root : root + '/';
  const notes: IndexedNote[] = [];
  const byName = new Map<string, IndexedNote[]>();
  for (let i = 0; i < files.length; i++) {
    const file = files[i];
    const below = file.path.startsWith(prefix) ? file.path.slice(prefix.length) : file.path;
    const relative = below.replace(MARKDOWN_EXTENSION, '');
    const name = relative.slice(relative.lastIndexOf('/') + 1);
    const note: IndexedNote = { path: file.path, relative, name, modified: file.modified ?? 0, link: name, lowerLink: '' };
    notes.push(note);
    const key = name.toLowerCase();
    const same = byName.get(key);
    if (same) same.push(note);
    else byName.set(key, [note]);
    if (i % STEP_ENTRIES === STEP_ENTRIES - 1) yield;
  }
  let done = 0;
  for (const same of byName.values()) {
    if (same.length > 1) {
      same.sort(shortestPathFirst);
      for (const note of same) note.link = distinguishingLink(note, same);
    }
    done += same.length;
    if (done >= STEP_ENTRIES) {
      done = 0;
      yield;
    }
  }
  // Searched on every key, so made fresh strings of their own: cut from the
  // listing's paths they stay slices of them, which V8 searched about six
  // times slower in the benchmark (tests/bench/noteFilter.mjs).
  for (let start = 0; start < notes.length; start += STEP_ENTRIES) {
    const part = notes.slice(start, start + STEP_ENTRIES);
    const lowered: string[] = JSON.parse(JSON.stringify(part.map((note) => note.link.toLowerCase())));
    part.forEach((note, i) => (note.lowerLink = lowered[i]));
    yield;
  }
  yield* sortInSteps(notes, (a, b) => b.modified - a.modified || shortestPathFirst(a, b));
  return { root: prefix.slice(0, -1) || '/', notes, byName };
}

function shortestPathFirst(a: IndexedNote, b: IndexedNote): number {
  return a.relative.length - b.relative.length || (a.relative < b.relative ? -1 : a.relative > b.relative ? 1 : 0);
}

/**
 * The fewest trailing path parts of `note` that no other note of the same
 * name ends with. The note with the shortest path keeps its bare name, since
 * a bare link resolves to it anyway.
 */
function distinguishingLink(note: IndexedNote, same: IndexedNote[]): string {
  if (note === same[0]) return note.name;
  const parts = note.relative.split('/');
  for (let count = 2; count <= parts.length; count++) {
    const tail = parts.slice(-count).join('/');
    const lower = tail.toLowerCase();
    const clash = same.some((other) => other !== note && endsWithParts(other.relative.toLowerCase(), lower));
    if (!clash) return tail;
  }
  return note.relative;
}

function endsWithParts(relative: string, tail: string): boolean {
  return relative === tail || relative.endsWith('/' + tail);
}

/** The parts of what is written between `[[` and `]]`. */
export interface WikiTarget {
  /** The note or file as written, before any `#` (`folder/Note`). */
  target: string;
  /** The heading after `#`, or empty. */
  heading: string;
  /** The text after `|`, or undefined when none is given. */
  alias: string | undefined;
}

/** Splits `Note#Heading|shown text`; spaces around each part do not count. */
export function parseWikiTarget(inner: string): WikiTarget {
  const bar = inner.indexOf('|');
  const link = bar < 0 ? inner : inner.slice(0, bar);
  const alias = bar < 0 ? undefined : inner.slice(bar + 1).trim();
  const hash = link.indexOf('#');
  return {
    target: (hash < 0 ? link : link.slice(0, hash)).trim(),
    heading: hash < 0 ? '' : link.slice(hash + 1).trim(),
    alias,
  };
}

/** Where a wiki link leads: an existing note, or the file it would create. */
export type WikiResolution =
  | { kind: 'found'; path: string }
  /** Not in the vault: `create` is where creating it puts it (the vault's root). */
  | { kind: 'missing'; create: string }
  /**
   * No vault is open: `path` is the note beside the document, whose existence
   * is only known when it is followed, and `create` where a new one goes.
   */
  | { kind: 'beside'; path: string; create: string }
  /** An untitled document with no vault, or no name: nowhere to look. */
  | { kind: 'nowhere' };

/**
 * Resolves a wiki link's target the way users of other note tools expect:
 * case-insensitively, with or without `.md`, to the note of that name in the
 * vault (trailing folders narrow it down, and the shortest path wins among
 * several), or next to the document when no vault is open. A new note is
 * only ever proposed by its bare name, in the vault's root or the document's
 * folder, never up or down a path the document wrote.
 */
export function resolveWikiTarget(index: NoteIndex, target: string, documentPath: string | null): WikiResolution {
  const written = target.replace(/^\/+/, '').replace(MARKDOWN_EXTENSION, '');
  const fileName = written.slice(written.lastIndexOf('/') + 1);
  if (fileName === '' || fileName === '.' || fileName === '..') return { kind: 'nowhere' };
  if (index.root === null) {
    if (!documentPath) return { kind: 'nowhere' };
    const folder = documentPath.slice(0, documentPath.lastIndexOf('/') + 1) || '/';
    return { kind: 'beside', path: normalisePath(folder + written + '.md'), create: folder + fileName + '.md' };
  }
  const lower = written.toLowerCase();
  const candidates = index.byName.get(fileName.toLowerCase());
  const found = candidates?.find((note) => endsWithParts(note.relative.toLowerCase(), lower));
  if (found) return { kind: 'found', path: found.path };
  return { kind: 'missing', create: `${index.root === '/' ? '' : index.root}/${fileName}.md` };
}

/** The file name a new note gets: the last part of the path, with `.md`. */
export function newNoteName(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

function normalisePath(path: string): string {
  const parts: string[] = [];
  for (const part of path.split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') parts.pop();
    else parts.push(part);
  }
  return '/' + parts.join('/');
}

/** The vault's listing as the page passes it around: its folder and its Markdown files. */
export interface VaultNotes {
  root: string | null;
  files: ReadonlyArray<{ path: string; modified?: number }>;
}

export const noVaultNotes: VaultNotes = Object.freeze({ root: null, files: [] });

/**
 * VaultNotes as a worker is sent them: the paths in one text and the times in
 * one array. A message of 100,000 small objects is copied object by object on
 * the page's thread, for longer than a frame; two flat values are copied whole.
 */
export interface PackedVaultNotes {
  root: string | null;
  /** The paths, each ended by NUL, which no path holds. */
  paths: string;
  modified: Float64Array;
}

export function packVaultNotes({ root, files }: VaultNotes): PackedVaultNotes {
  let paths = '';
  const modified = new Float64Array(files.length);
  for (let i = 0; i < files.length; i++) {
    paths += files[i].path + '\0';
    modified[i] = files[i].modified ?? 0;
  }
  return { root, paths, modified };
}

export function unpackVaultNotes({ root, paths, modified }: PackedVaultNotes): VaultNotes {
  const files: { path: string; modified: number }[] = [];
  let start = 0;
  for (let i = 0; i < modified.length; i++) {
    const end = paths.indexOf('\0', start);
    files.push({ path: paths.slice(start, end), modified: modified[i] });
    start = end + 1;
  }
  return { root, files };
}
