import { useCallback, useEffect, useMemo, useReducer, useRef } from 'react';
import {
  getVaultRoot,
  listVaultBatches,
  onVaultChanged,
  pickFolder,
  searchVault,
  setVaultRoot,
  watchVault,
  type VaultEntry,
} from './vaultCommands';
import { runInSlices } from '../base/timeSlices';
import { canSearch, initialVaultState, parseListing, vaultReducer, type VaultState } from './vaultState';

export interface VaultActions {
  choose(): void;
  refresh(): void;
  /**
   * Reads the listing again unless the host follows the folder, whose
   * changes then arrive by themselves: on a vault of 100,000 notes a listing
   * is seconds of the host's time, too much for every return to the window.
   */
  catchUp(): void;
  setFilter(text: string): void;
  search(): void;
}

/**
 * The vault pane's state for as long as the pane is mounted: the remembered
 * folder and its listing are read at mount; no host error ever reaches the
 * screen (a failed listing at mount shows an empty list, a failed search no
 * hits, a failed choose or refresh leaves the list as it was). The folder is
 * followed while the pane is mounted: files other programs add, remove or
 * rename show without a refresh (and without one if watching fails).
 */
export function useVault(): [VaultState, VaultActions] {
  const [state, dispatch] = useReducer(vaultReducer, initialVaultState);
  const latest = useRef(state);
  latest.current = state;
  const tickets = useRef(0);
  const mounted = useRef(false);

  const list = useCallback(async (root: string, onFailure: 'empty' | 'keep') => {
    const ticket = ++tickets.current;
    dispatch({ type: 'listing', ticket });
    let files: VaultEntry[];
    try {
      // Read between frames: a listing can hold 100,000 entries.
      files = await runInSlices(parseListing(await listVaultBatches(root)));
    } catch {
      if (onFailure === 'keep') return;
      files = [];
    }
    if (mounted.current) dispatch({ type: 'listed', ticket, files });
  }, []);

  const subscribed = useRef<Promise<unknown>>(Promise.resolve());
  // The folder the host follows, once its watches are set.
  const followed = useRef<string | null>(null);
  // Watches first, then the listing: what changes in between comes as an event.
  const follow = useCallback(async (root: string) => {
    followed.current = null;
    await subscribed.current;
    await watchVault(root).then(
      () => {
        followed.current = root;
      },
      () => {},
    );
  }, []);

  useEffect(() => {
    mounted.current = true;
    const unsubscribe = onVaultChanged((changes) => {
      if (mounted.current) dispatch({ type: 'changed', changes });
    }).catch(() => () => {});
    subscribed.current = unsubscribe;
    getVaultRoot().then(
      async (root) => {
        if (!mounted.current || typeof root !== 'string' || root === '') return;
        dispatch({ type: 'root', root });
        await follow(root);
        if (mounted.current) void list(root, 'empty');
      },
      () => {},
    );
    return () => {
      mounted.current = false;
      void unsubscribe.then((stop) => stop());
      followed.current = null;
      watchVault(null).catch(() => {});
    };
  }, [list, follow]);

  const actions = useRef<VaultActions>({
    async choose() {
      const root = await pickFolder().catch(() => undefined);
      if (root === undefined || !mounted.current) return;
      dispatch({ type: 'root', root });
      try {
        await setVaultRoot(root);
      } catch {
        return;
      }
      await follow(root);
      await list(root, 'keep');
    },
    refresh() {
      const { root } = latest.current;
      if (root !== null) void list(root, 'keep');
    },
    catchUp() {
      const { root } = latest.current;
      if (root !== null && followed.current !== root) void list(root, 'keep');
    },
    setFilter(text) {
      dispatch({ type: 'filter', text });
    },
    async search() {
      const current = latest.current;
      if (!canSearch(current) || current.root === null) return;
      const ticket = ++tickets.current;
      dispatch({ type: 'search', ticket });
      const hits = await searchVault(current.root, current.filter).catch(() => []);
      if (mounted.current) dispatch({ type: 'found', ticket, hits });
    },
  });

  // The same pair until the state changes, so a memoised pane is not drawn again for nothing.
  return useMemo(() => [state, actions.current], [state]);
}
