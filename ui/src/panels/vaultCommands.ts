import { invoke, pickFolder } from '../host/hostClient';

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

export function listVaultFiles(root: string): Promise<VaultEntry[]> {
  return invoke<VaultEntry[]>('list_vault_files', { root });
}

/** Makes a new empty note at `path`: true when made, false when something already has that name. */
export function createNote(path: string): Promise<boolean> {
  return invoke<boolean>('create_note', { path });
}

export function searchVault(root: string, query: string): Promise<SearchHit[]> {
  return invoke<SearchHit[]>('search_vault', { root, query });
}

export { pickFolder };
