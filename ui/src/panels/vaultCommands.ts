import { invoke, pickFolder } from '../host/hostClient';
import { transport } from '../host/transport';

/** One Markdown file of the vault, as the host lists it. */
export interface VaultEntry {
  path: string;
  name: string;
  isDir: boolean;
  size: number;
  /** Last modification, ms since the epoch; 0 when unknown. */
  modified?: number;
}

/** One matching line of a vault search. */
export interface SearchHit {
  path: string;
  /** Counted from 1. */
  line: number;
  text: string;
}

/** The remembered vault folder; null when there is none (or it has gone). */
export function getVaultRoot(): Promise<string | null> {
  return invoke<string | null>('get_vault_root');
}

export async function setVaultRoot(root: string): Promise<void> {
  await invoke('set_vault_root', { root });
}

/**
 * The listing of `list_vault_files` as text, a line of JSON per batch of
 * entries (parseListing in vaultState.ts reads it): as one array, a vault of
 * 100,000 notes became objects in one go on the page's thread.
 */
export function listVaultBatches(root: string): Promise<string> {
  return invoke<string>('list_vault_batches', { root });
}

/** Makes a new empty note at `path`: true when made, false when something already has that name. */
export function createNote(path: string): Promise<boolean> {
  return invoke<boolean>('create_note', { path });
}

export function searchVault(root: string, query: string): Promise<SearchHit[]> {
  return invoke<SearchHit[]>('search_vault', { root, query });
}

/** Files other programs added to or removed from the watched vault since the last batch. */
export interface VaultChanges {
  root: string;
  /** New files, and files written again (their entry replaces the one listed). */
  added: VaultEntry[];
  removed: string[];
  /** The host ran out of folder watches and now rescans the vault every few seconds. */
  rescanning: boolean;
}

/**
 * Follows `root` for changes made by other programs, instead of the folder
 * followed before; null stops following. Resolves once the watches are set:
 * a listing read after that misses no change.
 */
export async function watchVault(root: string | null): Promise<void> {
  await transport().shell('watch_vault', { root });
}

/** Subscribes to the watched vault's batches of changes. */
export function onVaultChanged(handler: (changes: VaultChanges) => void): Promise<() => void> {
  return transport().listen('vault://changed', (payload) => {
    const changes = payload as Partial<VaultChanges> | null;
    if (!changes || typeof changes.root !== 'string' || !Array.isArray(changes.added) || !Array.isArray(changes.removed)) return;
    handler({ root: changes.root, added: changes.added, removed: changes.removed, rescanning: changes.rescanning === true });
  });
}

export { pickFolder };
