import { useEffect, useRef } from 'react';
import { matchShortcut, type ShortcutAction } from './shortcuts';

export type ShortcutHandlers = Record<ShortcutAction, () => void>;

/**
 * One key handler on the window for the page's whole life. It listens in the
 * bubbling phase so the focused element (the editor) sees each key first; the
 * handlers are read at key time, so they may change on every render.
 */
export function useGlobalShortcuts(handlers: ShortcutHandlers): void {
  const latest = useRef(handlers);
  latest.current = handlers;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const match = matchShortcut(event);
      if (match.preventDefault) event.preventDefault();
      if (match.action) latest.current[match.action]();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
