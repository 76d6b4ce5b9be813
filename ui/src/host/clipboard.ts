/**
 * Puts plain text on the system clipboard; rejects when the engine refuses.
 * Call it straight from a click or key handler: WebKit lets a page write only
 * while the user's gesture lasts (a call from a timer is refused).
 */
export function writeClipboard(text: string): Promise<void> {
  const clipboard = typeof navigator === 'undefined' ? undefined : navigator.clipboard;
  if (!clipboard?.writeText) return Promise.reject(new Error('no clipboard'));
  return clipboard.writeText(text);
}
