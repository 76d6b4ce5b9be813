import { useEffect, useState } from 'react';
import { startupDocumentHeld } from '../host/hostClient';
import { documentsKept, takeDocuments } from './startupDocuments';

/** How long the workspace goes without drawing its first tab while a start-up document is on its way. */
export const STARTUP_DOCUMENT_WAIT_MS = 3000;

/**
 * Opens every document the system asks the program to open, in order, and the text it
 * was given to open untitled. Returns true while the host still holds what
 * the program was started with: the workspace then leaves its first tab
 * undrawn, since that document replaces it as soon as it is read, and drawing
 * the welcome first (its preview, diagrams and math) would only make the
 * document wait.
 */
export function useExternalDocuments(open: (path: string) => Promise<void>, openText: (text: string) => void): boolean {
  const [waiting, setWaiting] = useState(() => startupDocumentHeld() || documentsKept());

  useEffect(() => {
    if (!waiting) return;
    // A document that never comes (the page was not listening in time, say)
    // must not leave the window blank.
    const timer = setTimeout(() => setWaiting(false), STARTUP_DOCUMENT_WAIT_MS);
    return () => clearTimeout(timer);
  }, [waiting]);

  useEffect(() => {
    // Started with both a document and a text, the page waits for the later one.
    const arrived = () => setWaiting(startupDocumentHeld());
    // One after another, so the last named is the one shown.
    let queue = Promise.resolve();
    return takeDocuments(
      (arrival) => {
        if (arrival.kind === 'text') {
          openText(arrival.text);
          arrived();
          return;
        }
        for (const path of arrival.paths) queue = queue.then(() => open(path));
        void queue.finally(arrived);
      },
      () => setWaiting(false),
    );
  }, [open, openText]);

  return waiting;
}
