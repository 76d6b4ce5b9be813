import { useEffect, useRef } from 'react';
import { answerClose, onCloseRequested } from '../host/hostClient';
import { windowCloseQuestion } from './workspaceState';

/**
 * Answers the host's close request: at once when nothing is unsaved, else after
 * asking with the web view's confirmation box. Unsaved text is never lost silently.
 * `beforeAsking` runs just before the question (it keeps the recovery copy
 * current, should the machine die while the question is open).
 */
export function useCloseGuard(dirtyCount: () => number, beforeAsking: () => void = () => {}): void {
  const latest = useRef({ dirtyCount, beforeAsking });
  latest.current = { dirtyCount, beforeAsking };
  useEffect(() => {
    let stop: (() => void) | undefined;
    let gone = false;
    onCloseRequested(() => {
      const dirty = latest.current.dirtyCount();
      if (dirty > 0) latest.current.beforeAsking();
      const close = dirty === 0 || window.confirm(windowCloseQuestion(dirty));
      answerClose(close).catch(() => {});
    }).then(
      (unlisten) => (gone ? unlisten() : (stop = unlisten)),
      () => {},
    );
    return () => {
      gone = true;
      stop?.();
    };
  }, []);
}
