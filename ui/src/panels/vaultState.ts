import { runToEnd, STEP_ENTRIES, type Sliced } from '../base/timeSlices';
import type { SearchHit, VaultChanges, VaultEntry } from './vaultCommands';

/**
 * What the vault pane shows. Host answers carry the ticket of the request
 * they answer: only the newest listing and the newest search are ever
 * applied, so a slow answer can't overwrite a newer one.
 */
export interface VaultState {
  root: string | null;
  files: VaultEntry[];
  filter: string;
  searching: boolean;
  /** The hits of the last search; null when the file list is shown. */
  results: SearchHit[] | null;
  /** Ticket of the newest listing asked for. */
  listing: number;
  /** Ticket of the search whose answer is awaited; 0 when none is. */
  search: number;
  /** Changes that came while the newest listing was on its way, applied on top of it. */
  queued: VaultChanges[];
  /** Whether the listing arrived for the newest ticket. */
  listed: boolean;
  /** The host follows the folder by rescanning it every few seconds. */
  rescanning: boolean;
}

export const initialVaultState: VaultState = {
  root: null,
  files: [],
  filter: '',
  searching: false,
  results: null,
  listing: 0,
  search: 0,
  queued: [],
  listed: true,
  rescanning: false,
};

export type VaultEvent =
  | { type: 'root'; root: string }
  | { type: 'listing'; ticket: number }
  | { type: 'listed'; ticket: number; files: VaultEntry[] }
  | { type: 'filter'; text: string }
  | { type: 'search'; ticket: number }
  | { type: 'found'; ticket: number; hits: SearchHit[] }
  | { type: 'changed'; changes: VaultChanges };

export function vaultReducer(state: VaultState, event: VaultEvent): VaultState {
  switch (event.type) {
    case 'root':
      // Hits on their way are for the folder that was shown before.
      return event.root === state.root
        ? { ...state, searching: false, search: 0 }
        : { ...state, root: event.root, searching: false, search: 0, queued: [], rescanning: false };
    case 'listing':
      return { ...state, listing: event.ticket, listed: false, queued: [] };
    case 'listed': {
      if (event.ticket !== state.listing) return state;
      // A change may have been read after the listing yet reported before it arrived.
      const files = state.queued.reduce((merged, changes) => mergeVaultChanges(merged, changes.added, changes.removed), event.files);
      return { ...state, files, listed: true, queued: [] };
    }
    case 'changed': {
      const { changes } = event;
      if (changes.root !== state.root) return state;
      const rescanning = state.rescanning || changes.rescanning;
      if (!state.listed) return { ...state, queued: [...state.queued, changes], rescanning };
      const files = mergeVaultChanges(state.files, changes.added, changes.removed);
      return files === state.files && rescanning === state.rescanning ? state : { ...state, files, rescanning };
    }
    case 'filter':
      // Editing the filter goes back to the file list; a search still
      // running was for the old text and is forgotten.
      return { ...state, filter: event.text, results: null, searching: false, search: 0 };
    case 'search':
      return { ...state, searching: true, search: event.ticket };
    case 'found':
      return event.ticket === state.search ? { ...state, results: event.hits, searching: false, search: 0 } : state;
  }
}

const byLowerName = (a: { key: string }, b: { key: string }) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0);

/**
 * The listing with `removed` gone and `added` in place, kept in the host's
 * order (by lower-cased name; equal names in the order they came). One pass
 * over the listing and a sort of the batch only: a vault of tens of thousands
 * of files takes a batch of a thousand within one frame. A path added again
 * replaces its entry. The listing's lower-cased names are reused, and the
 * merged listing's kept for the filter.
 */
export function mergeVaultChanges(files: VaultEntry[], added: VaultEntry[], removed: string[]): VaultEntry[] {
  if (added.length === 0 && removed.length === 0) return files;
  const dropped = new Set(removed);
  const latest = new Map<string, VaultEntry>();
  for (const entry of added) {
    dropped.add(entry.path);
    latest.set(entry.path, entry);
  }
  const incoming = [...latest.values()].map((entry) => ({ entry, key: entry.name.toLowerCase() })).sort(byLowerName);
  const known = nameIndexes.get(files);
  const lowerNames = known !== undefined && known.files === files ? known.lowerNames : null;
  const merged: VaultEntry[] = [];
  const mergedNames: string[] = [];
  let next = 0;
  for (let i = 0; i < files.length; i++) {
    const entry = files[i];
    if (dropped.has(entry.path)) continue;
    const key = lowerNames ? lowerNames[i] : entry.name.toLowerCase();
    // Equal names keep the listed entry first: the host's sort is stable.
    while (next < incoming.length && incoming[next].key < key) {
      mergedNames.push(incoming[next].key);
      merged.push(incoming[next++].entry);
    }
    merged.push(entry);
    mergedNames.push(key);
  }
  while (next < incoming.length) {
    mergedNames.push(incoming[next].key);
    merged.push(incoming[next++].entry);
  }
  if (merged.length === files.length && merged.every((entry, i) => entry === files[i])) return files;
  if (!merged.some((entry) => entry.isDir)) nameIndexes.set(merged, { files: merged, lowerNames: mergedNames, recent: new Map() });
  return merged;
}

/** Whether Enter in the search box searches the files' text. */
export function canSearch(state: VaultState): boolean {
  return state.root !== null && state.filter.trim() !== '' && state.filter.length >= 2;
}

/** Files with their names lower-cased once, for narrowing on every key. */
export interface NameIndex {
  files: VaultEntry[];
  lowerNames: string[];
  /** Positions in `files` of the names holding a lower-cased filter text, for the last few texts typed. */
  recent: Map<string, { positions: number[]; shown: VaultEntry[] }>;
}

// Each listing's index, made once: while the listing is read (parseListing)
// or merged, never again when the pane draws.
const nameIndexes = new WeakMap<readonly VaultEntry[], NameIndex>();

// Enough for a word typed and taken back a letter at a time.
const recentFilters = 16;

/** The index of `entries`: the one made with the listing, or made now. */
export function indexNames(entries: VaultEntry[]): NameIndex {
  return nameIndexes.get(entries) ?? runToEnd(nameIndexSteps(entries));
}

/** indexNames in steps, for a listing being read. */
export function* nameIndexSteps(entries: VaultEntry[]): Sliced<NameIndex> {
  const files = entries.some((entry) => entry.isDir) ? entries.filter((entry) => !entry.isDir) : entries;
  const lowerNames = new Array<string>(files.length);
  for (let i = 0; i < files.length; i++) {
    lowerNames[i] = files[i].name.toLowerCase();
    if (i % STEP_ENTRIES === STEP_ENTRIES - 1) yield;
  }
  const index: NameIndex = { files, lowerNames, recent: new Map() };
  nameIndexes.set(entries, index);
  return index;
}

/**
 * The listing as list_vault_batches sends it, a line of JSON per batch of
 * entries, read a batch per step; the names are indexed for the filter on
 * the way. An empty text is an empty listing.
 */
export function* parseListing(text: string): Sliced<VaultEntry[]> {
  const files: VaultEntry[] = [];
  for (let start = 0; start < text.length; ) {
    const newline = text.indexOf('\n', start);
    const end = newline < 0 ? text.length : newline;
    if (end > start) {
      const batch = JSON.parse(text.slice(start, end)) as VaultEntry[];
      for (const entry of batch) files.push(entry);
      yield;
    }
    start = end + 1;
  }
  yield* nameIndexSteps(files);
  return files;
}

/** The files whose name contains the filter text, in any case; all of them for an empty filter. */
export function filterFiles(index: NameIndex, filter: string): VaultEntry[] {
  if (filter === '') return index.files;
  const wanted = filter.toLowerCase();
  const known = index.recent.get(wanted);
  if (known) return known.shown;
  // A name holding the text holds every part of it: the shortest list found
  // for a part (the text before the last key, mostly) is all there is to search.
  let candidates: number[] | null = null;
  for (const [text, found] of index.recent) {
    if (wanted.includes(text) && (candidates === null || found.positions.length < candidates.length)) candidates = found.positions;
  }
  const positions: number[] = [];
  const { lowerNames } = index;
  if (candidates === null) {
    for (let i = 0; i < lowerNames.length; i++) if (lowerNames[i].includes(wanted)) positions.push(i);
  } else {
    for (const i of candidates) if (lowerNames[i].includes(wanted)) positions.push(i);
  }
  const shown = positions.map((i) => index.files[i]);
  if (index.recent.size >= recentFilters) index.recent.delete(index.recent.keys().next().value!);
  index.recent.set(wanted, { positions, shown });
  return shown;
}

const separators = /[\\/]/;

/**
 * The vault folder as the header shows it: whole up to three parts, else the
 * first part, an ellipsis and the last two, joined by the separator the root
 * itself is written with (C:\…\Notes\Work, /…/Notes/Work).
 */
export function shortenRoot(root: string): string {
  const parts = root.split(separators);
  if (parts.length <= 3) return root;
  const sep = root.match(separators)?.[0] ?? '\\';
  return `${parts[0]}${sep}…${sep}${parts.slice(-2).join(sep)}`;
}
