import { useCallback, useMemo, useState } from 'react';

/** What the find panel remembers between openings. */
export interface FindPanelState {
  find: string;
  replace: string;
  replaceShown: boolean;
  matchCase: boolean;
  wholeWord: boolean;
  regexp: boolean;
}

export const initialFindPanelState: Readonly<FindPanelState> = Object.freeze({
  find: '',
  replace: '',
  replaceShown: false,
  matchCase: false,
  wholeWord: false,
  regexp: false,
});

export type FindPanelStore = readonly [FindPanelState, (change: Partial<FindPanelState>) => void];

/**
 * The find panel's texts and options, kept by the workspace so that they
 * outlive the panel while a view without the editor hides it. Focus mode
 * starts them afresh: `dropped` is true while it is on.
 */
export function useFindPanelState(dropped: boolean): FindPanelStore {
  const [state, setState] = useState<FindPanelState>(initialFindPanelState);
  if (dropped && state !== initialFindPanelState) setState(initialFindPanelState);
  const update = useCallback((change: Partial<FindPanelState>) => setState((current) => ({ ...current, ...change })), []);
  return useMemo(() => [state, update] as const, [state, update]);
}
