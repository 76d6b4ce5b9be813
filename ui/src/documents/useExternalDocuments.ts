import { useEffect, useState } from 'react';
import { onOpenExternal, startupDocumentHeld } from '../host/hostClient';

/** How long the workspace goes without drawing its first tab while a start-up document is on its way. */
export const STARTUP_DOCUMENT_WAIT_MS = 3000;

/**
 * Opens every document the system asks the program to open. Returns true
 * while the host still holds the document the program was started with: the
 * workspace then leaves its first tab undrawn, since that document replaces
 * it as soon as it is read, and drawing the welcome first (its preview,
 * diagrams and math) would only make the document wait.
 */
export function useExternalDocuments(open: (path: string) => Promise<void>): boolean {
  const [waiting, setWaiting] = useState(startupDocumentHeld);

  useEffect(() => {
    if (!waiting) return;
    // A document that never comes (the page was not listening in time, say)
    // must not leave the window blank.
    const timer = setTimeout(() => setWaiting(false), STARTUP_DOCUMENT_WAIT_MS);
    return () => clearTimeout(timer);
  }, [waiting]);

  useEffect(() => {
    let stop: (() => void) | undefined;
    let gone = false;
    onOpenExternal((path) => {
      void open(path).finally(() => setWaiting(false));
    }).then(
      (unlisten) => (gone ? unlisten() : (stop = unlisten)),
      () => setWaiting(false),
    );
    return () => {
      gone = true;
      stop?.();
    };
  }, [open]);

  return waiting;
}
