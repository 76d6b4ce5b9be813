import type { ExportAnswer, ExportJob, ExportKind } from '../export/exportTypes';
import { errorText } from '../host/transport';
import { tabTitle, type DocumentTab } from '../documents/documentTab';

// The export flows bring the renderer with them; loading them on the first
// export keeps it out of the page's start-up script.
async function flow(kind: ExportKind): Promise<(job: ExportJob) => Promise<ExportAnswer>> {
  const { exportDocx, exportHtml, exportPdf } = await import('../export/exportFlows');
  return { pdf: exportPdf, html: exportHtml, docx: exportDocx }[kind];
}

export function exportJob(tab: DocumentTab, dark: boolean): ExportJob {
  const name = tabTitle(tab);
  return {
    source: tab.content,
    title: name.replace(/\.md$/i, ''),
    theme: dark ? 'dark' : 'light',
    suggestedName: name,
    documentPath: tab.filePath,
  };
}

/** The message the toast shows once a flow has answered. */
export function exportOutcomeMessage(kind: ExportKind, answer: ExportAnswer): string {
  if (answer.ok && answer.path) {
    return kind === 'pdf' ? 'Use the print dialog \u2192 "Save as PDF"' : `Exported to ${answer.path}`;
  }
  if (answer.error) return `Export failed: ${answer.error}`;
  return 'Export cancelled';
}

/** Runs one export of the given tab, reporting progress and outcome through `show`. */
export async function runExport(kind: ExportKind, tab: DocumentTab, dark: boolean, show: (text: string) => void) {
  show(`Exporting ${kind.toUpperCase()}\u2026`);
  let answer: ExportAnswer;
  try {
    answer = await (await flow(kind))(exportJob(tab, dark));
  } catch (e) {
    // A flow that throws instead of answering must not leave "Exporting…" on screen as if it were still running.
    answer = { ok: false, error: errorText(e) };
  }
  show(exportOutcomeMessage(kind, answer));
}
