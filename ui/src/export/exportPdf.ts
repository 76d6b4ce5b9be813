import { errorText } from '../host/transport';
import { buildStandaloneHtml } from './buildStandaloneHtml';
import { withPageKatexStyles } from './pageKatexStyles';
import type { ExportAnswer, ExportJob } from './exportTypes';

/** What a PDF export answers as its path: the page writes no file itself. */
export const printDialogPath = '(use system Print dialog → Save as PDF)';

// Time for the frame's fonts and SVG to settle after its load event, and the
// longest we wait for a load event that may never come.
const settleAfterLoadMs = 250;
const loadTimeoutMs = 1200;
// The print dialog may still be reading the frame long after print() returns.
const frameLifetimeMs = 90_000;

/**
 * Prints the standalone document from a hidden frame, so the print dialog
 * shows the document and not the editor. Never rejects.
 */
export async function exportPdf(job: ExportJob): Promise<ExportAnswer> {
  let frame: HTMLIFrameElement | undefined;
  try {
    const html = withPageKatexStyles(await buildStandaloneHtml(job.source, job.title, job.theme, job.documentPath ?? null));
    frame = createHiddenFrame();
    document.body.appendChild(frame);
    await fillFrame(frame, html);
  } catch (e) {
    frame?.remove();
    return { ok: false, error: errorText(e) };
  }

  const printed = frame;
  try {
    const view = printed.contentWindow;
    if (!view) throw new Error('the print frame has no window');
    view.focus();
    view.print();
  } catch (e) {
    return { ok: false, error: 'Print dialog failed: ' + errorText(e) };
  } finally {
    setTimeout(() => {
      try {
        printed.remove();
      } catch {
        // Nothing depends on the frame any more.
      }
    }, frameLifetimeMs);
  }
  return { ok: true, path: printDialogPath };
}

function createHiddenFrame(): HTMLIFrameElement {
  const frame = document.createElement('iframe');
  frame.setAttribute('aria-hidden', 'true');
  Object.assign(frame.style, {
    position: 'fixed',
    right: '0',
    bottom: '0',
    width: '1px',
    height: '1px',
    opacity: '0',
    pointerEvents: 'none',
    border: 'none',
  });
  return frame;
}

async function fillFrame(frame: HTMLIFrameElement, html: string): Promise<void> {
  const doc = frame.contentDocument;
  if (!doc) return;
  doc.open();
  doc.write(html);
  doc.close();
  // Whichever comes first: settled after the load event, or the timeout.
  await new Promise<void>((resolve) => {
    setTimeout(resolve, loadTimeoutMs);
    frame.addEventListener('load', () => setTimeout(resolve, settleAfterLoadMs), { once: true });
  });
}
