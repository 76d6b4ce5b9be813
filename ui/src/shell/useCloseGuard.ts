import { useEffect, useRef } from 'react';
import { answerClose, onCloseRequested } from './hostClient';
import { windowCloseQuestion } from './workspaceState';

/**
 * Answers the host's close request: at once when nothing is unsaved, else after
 * asking with the web view's confirmation box. Unsaved text is never lost silently.
 */
export function useCloseGuard(dirtyCount: () => number): void {
  const latest = useRef(dirtyCount);
  latest.current = dirtyCount;
  useEffect(() => {
    let stop: (() => void) | undefined;
    let gone = false;
    onCloseRequested(() => {
      const dirty = latest.current();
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
