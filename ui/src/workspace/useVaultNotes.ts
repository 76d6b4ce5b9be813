import { useEffect, useMemo, useRef } from 'react';
import { buildNoteIndex, type NoteIndex, type VaultNotes } from '../base/noteIndex';
import type { VaultActions } from '../panels/useVault';
import type { VaultState } from '../panels/vaultState';

/**
 * The vault's notes for wiki links, rebuilt only when the listing changes.
 * The listing is read again when a document is saved or opened (`savedSignal`,
 * which may have added a note) and when the window comes back to the front
 * (another program may have added or removed some); never per keystroke.
 */
export function useVaultNotes(
  [state, actions]: [VaultState, VaultActions],
  savedSignal: number,
): { vaultNotes: VaultNotes; noteIndex: NoteIndex } {
  const { root, files } = state;
  const vaultNotes = useMemo<VaultNotes>(() => ({ root, files }), [root, files]);
  const noteIndex = useMemo(() => buildNoteIndex(root, files), [root, files]);

  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    actions.refresh();
  }, [savedSignal, actions]);
  useEffect(() => {
    const onFocus = () => actions.refresh();
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, [actions]);

  return { vaultNotes, noteIndex };
}
