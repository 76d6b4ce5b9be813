import { useEffect, useMemo, useRef } from 'react';
import { emptyNoteIndex, noteIndexSteps, type NoteIndex, type VaultNotes } from '../base/noteIndex';
import { useSlicedMemo } from '../base/useSlicedMemo';
import type { VaultActions } from '../panels/useVault';
import type { VaultState } from '../panels/vaultState';

/**
 * The vault's notes for wiki links, rebuilt only when the listing changes.
 * The listing is read again when a document is saved or opened (`savedSignal`,
 * which may have added a note) and, when the host cannot follow the folder,
 * when the window comes back to the front (another program may have added or
 * removed some); never per keystroke.
 */
export function useVaultNotes(
  [state, actions]: [VaultState, VaultActions],
  savedSignal: number,
): { vaultNotes: VaultNotes; noteIndex: NoteIndex } {
  const { root } = state;
  // A listing read again on every return to the window mostly finds what it
  // found before; the same notes keep the same identity, so the preview is
  // not rendered again and the index not rebuilt for nothing.
  const lastFiles = useRef(state.files);
  // Each listing is compared once: the workspace draws again on every key
  // typed in the filter, and comparing 100,000 paths each time was felt.
  const compared = useRef(state.files);
  if (compared.current !== state.files) {
    compared.current = state.files;
    if (!sameListing(lastFiles.current, state.files)) lastFiles.current = state.files;
  }
  const files = lastFiles.current;
  const vaultNotes = useMemo<VaultNotes>(() => ({ root, files }), [root, files]);
  // Built between frames: on a vault of 100,000 notes it takes longer than
  // one, and links resolve against the previous listing's index meanwhile.
  const noteIndex = useSlicedMemo(() => noteIndexSteps(root, files), [root, files], emptyNoteIndex);

  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    actions.refresh();
  }, [savedSignal, actions]);
  useEffect(() => {
    const onFocus = () => actions.catchUp();
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, [actions]);

  return { vaultNotes, noteIndex };
}

function sameListing(a: VaultState['files'], b: VaultState['files']): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    if (a[i].path !== b[i].path || a[i].modified !== b[i].modified) return false;
  }
  return true;
}
