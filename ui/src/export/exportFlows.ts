/** What the workspace hands an export flow. */
export interface ExportJob {
  source: string;
  title: string;
  theme: 'dark' | 'light';
  suggestedName: string;
}

/** ok with a path; not ok with an error; not ok alone when the user cancelled. */
export interface ExportAnswer {
  ok: boolean;
  path?: string;
  error?: string;
}

// Placeholders until the export flows land.
export async function exportHtml(_job: ExportJob): Promise<ExportAnswer> {
  return { ok: false, error: 'HTML export is not available yet' };
}
export async function exportPdf(_job: ExportJob): Promise<ExportAnswer> {
  return { ok: false, error: 'PDF export is not available yet' };
}
export async function exportDocx(_job: ExportJob): Promise<ExportAnswer> {
  return { ok: false, error: 'DOCX export is not available yet' };
}
