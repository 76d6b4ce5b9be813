import { useEffect, useMemo, useState } from 'react';
import type { Extension } from '@codemirror/state';
import type { VimHooks } from './vimKeys';

type VimModule = typeof import('./vimKeys');

const noHooks: VimHooks = { onMode: () => {}, onWrite: () => {}, programCtrlKeys: [] };

/**
 * Vim's keys while `on`, once fetched: the extension is a script of its own,
 * fetched the first time it is switched on and never at start-up.
 */
export function useVimKeys(on: boolean, hooks: VimHooks | undefined): Extension | null {
  const [module, setModule] = useState<VimModule | null>(null);
  useEffect(() => {
    if (!on || module) return;
    let live = true;
    import('./vimKeys').then(
      (loaded) => live && setModule(loaded),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [on, module]);
  return useMemo(() => (on && module ? module.vimKeys(hooks ?? noHooks) : null), [on, module, hooks]);
}
