import { pickSavePath, saveBinaryFile, type SaveOutcome } from '../shell/hostClient';
import { errorText } from '../shell/transport';
import { buildExportHtml } from './buildExportHtml';
import type { ExportAnswer, ExportJob } from './exportTypes';
import { loadHtmlDocx } from './loadHtmlDocx';

/**
 * A Word document embedding the light export HTML; diagrams stay as source
 * text. Built before the dialog opens, so a cancel has still cost the build.
 * Never rejects.
 */
export async function exportDocx(job: ExportJob): Promise<ExportAnswer> {
  let bytes: Uint8Array;
  let outcome: SaveOutcome;
  try {
    const html = buildExportHtml(job.source, job.title, 'light');
    const htmlDocx = await loadHtmlDocx();
    const blob = htmlDocx.asBlob(html, { orientation: 'portrait' });
    bytes = new Uint8Array(await blob.arrayBuffer());
    outcome = await pickSavePath(job.suggestedName, 'docx', 'Word Document');
  } catch (e) {
    return { ok: false, error: 'DOCX export error: ' + errorText(e) };
  }

  if ('error' in outcome && outcome.error !== undefined) return { ok: false, error: outcome.error };
  if (!('path' in outcome) || outcome.path === undefined) return { ok: false };
  if (outcome.path === '') return { ok: false, error: 'No save path returned.' };

  try {
    await saveBinaryFile(outcome.path, bytes);
  } catch (e) {
    return { ok: false, error: 'Could not write DOCX: ' + errorText(e) };
  }
  return { ok: true, path: outcome.path };
}
