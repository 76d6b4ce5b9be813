import { saveHtmlFile } from '../host/hostClient';
import { errorText } from '../host/transport';
import { buildStandaloneHtml } from './buildStandaloneHtml';
import type { ExportAnswer, ExportJob } from './exportTypes';

/** Standalone HTML with drawn diagrams, written where the user picks. Never rejects. */
export async function exportHtml(job: ExportJob): Promise<ExportAnswer> {
  try {
    const html = await buildStandaloneHtml(job.source, job.title, job.theme, job.documentPath ?? null);
    const outcome = await saveHtmlFile(html, job.suggestedName);
    if ('error' in outcome && outcome.error !== undefined) return { ok: false, error: outcome.error };
    if ('path' in outcome && outcome.path !== undefined) return { ok: true, path: outcome.path };
    return { ok: false };
  } catch (e) {
    return { ok: false, error: 'HTML export error: ' + errorText(e) };
  }
}
