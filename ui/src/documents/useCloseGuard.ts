import { useEffect, useRef } from 'react';
import { answerClose, onCloseRequested } from '../host/hostClient';
import { windowCloseQuestion } from './workspaceState';

/**
 * Answers the host's close request: at once when nothing is unsaved, else after
 * asking with the web view's confirmation box. Unsaved text is never lost silently.
 * `beforeAsking` runs just before the question (it keeps the recovery copy
 * current, should the machine die while the question is open). `session`
 * makes what goes with an agreed close, for the next start to open again.
 */
export function useCloseGuard(
  dirtyCount: () => number,
  beforeAsking: () => void = () => {},
  session: () => unknown = () => undefined,
): void {
  const latest = useRef({ dirtyCount, beforeAsking, session });
  latest.current = { dirtyCount, beforeAsking, session };
  useEffect(() => {
    let stop: (() => void) | undefined;
    let gone = false;
    onCloseRequested(() => {
      const dirty = latest.current.dirtyCount();
      if (dirty > 0) latest.current.beforeAsking();
      const close = dirty === 0 || window.confirm(windowCloseQuestion(dirty));
      answerClose(close, close ? latest.current.session() : undefined).catch(() => {});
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
