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
 * replaces its entry.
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
  const merged: VaultEntry[] = [];
  let next = 0;
  for (const entry of files) {
    if (dropped.has(entry.path)) continue;
    if (next < incoming.length) {
      const key = entry.name.toLowerCase();
      // Equal names keep the listed entry first: the host's sort is stable.
      while (next < incoming.length && incoming[next].key < key) merged.push(incoming[next++].entry);
    }
    merged.push(entry);
  }
  while (next < incoming.length) merged.push(incoming[next++].entry);
  return merged.length === files.length && merged.every((entry, i) => entry === files[i]) ? files : merged;
}

/** Whether Enter in the search box searches the files' text. */
export function canSearch(state: VaultState): boolean {
  return state.root !== null && state.filter.trim() !== '' && state.filter.length >= 2;
}

/** Files with their names lower-cased once, for narrowing on every key. */
export interface NameIndex {
  files: VaultEntry[];
  lowerNames: string[];
}

export function indexNames(entries: VaultEntry[]): NameIndex {
  const files = entries.filter((entry) => !entry.isDir);
  return { files, lowerNames: files.map((entry) => entry.name.toLowerCase()) };
}

/** The files whose name contains the filter text, in any case; all of them for an empty filter. */
export function filterFiles(index: NameIndex, filter: string): VaultEntry[] {
  if (filter === '') return index.files;
  const wanted = filter.toLowerCase();
  const shown: VaultEntry[] = [];
  for (let i = 0; i < index.files.length; i++) {
    if (index.lowerNames[i].includes(wanted)) shown.push(index.files[i]);
  }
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
