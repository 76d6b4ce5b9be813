/**
 * Puts plain text on the system clipboard. Call it straight from the click or
 * key handler: engines only let a page write while the user's gesture lasts.
 * Rejects when the engine refuses.
 */
export function writeClipboard(text: string): Promise<void> {
  const clipboard = typeof navigator === 'undefined' ? undefined : navigator.clipboard;
  if (clipboard?.writeText) return clipboard.writeText(text).catch(() => copyThroughSelection(text));
  return copyThroughSelection(text);
}

// The older way, for engines without the asynchronous clipboard or that
// refuse it: copy a selected off-screen text area.
function copyThroughSelection(text: string): Promise<void> {
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.top = '-1000px';
  const focused = document.activeElement;
  document.body.append(area);
  area.select();
  let copied = false;
  try {
    copied = document.execCommand('copy');
  } finally {
    area.remove();
    if (focused instanceof HTMLElement) focused.focus();
  }
  return copied ? Promise.resolve() : Promise.reject(new Error('the clipboard refused the text'));
}
