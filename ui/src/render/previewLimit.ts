/**
 * Above this many characters the preview is not drawn and the editor takes
 * its place. A 10 MB document renders in the worker in a few seconds and its
 * preview keeps up with typing; at 50 MB handing the text to the worker and
 * laying out its first rendering held the page for seconds at a time (the
 * figures of e2e/bench/bigDocs.mjs). Twice the largest size that must work
 * leaves room without getting near the sizes that freeze.
 */
export const PREVIEW_LIMIT_MB = 20;
const limitChars = PREVIEW_LIMIT_MB * 1024 * 1024;

/** Whether a document of `text` is too large to preview. */
export function previewWithheld(text: string): boolean {
  return text.length > limitChars;
}

/** What the page says when it shows such a document without its preview. */
export const previewWithheldMessage = `Preview is off for documents over ${PREVIEW_LIMIT_MB} MB`;
