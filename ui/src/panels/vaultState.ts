import type { SearchHit, VaultEntry } from './vaultCommands';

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
}

export const initialVaultState: VaultState = {
  root: null,
  files: [],
  filter: '',
  searching: false,
  results: null,
  listing: 0,
  search: 0,
};

export type VaultEvent =
  | { type: 'root'; root: string }
  | { type: 'listing'; ticket: number }
  | { type: 'listed'; ticket: number; files: VaultEntry[] }
  | { type: 'filter'; text: string }
  | { type: 'search'; ticket: number }
  | { type: 'found'; ticket: number; hits: SearchHit[] };

export function vaultReducer(state: VaultState, event: VaultEvent): VaultState {
  switch (event.type) {
    case 'root':
      // Hits on their way are for the folder that was shown before.
      return { ...state, root: event.root, searching: false, search: 0 };
    case 'listing':
      return { ...state, listing: event.ticket };
    case 'listed':
      return event.ticket === state.listing ? { ...state, files: event.files } : state;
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
