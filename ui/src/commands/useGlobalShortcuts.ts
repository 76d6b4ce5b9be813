import { useEffect, useRef } from 'react';
import { command, type CommandActions } from './registry';
import { matchShortcut } from './shortcuts';

/**
 * One key handler on the window for the page's whole life. It listens in the
 * bubbling phase so the focused element (the editor) sees each key first; the
 * actions are read at key time, so they may change on every render.
 */
export function useGlobalShortcuts(actions: CommandActions): void {
  const latest = useRef(actions);
  latest.current = actions;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const match = matchShortcut(event);
      if (match.preventDefault) event.preventDefault();
      if (match.id) command(match.id).run(latest.current);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
