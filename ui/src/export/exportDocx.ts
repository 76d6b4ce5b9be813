import { pickSavePath, saveBinaryFile, type SaveOutcome } from '../host/hostClient';
import { errorText } from '../host/transport';
import { buildExportHtml } from './buildExportHtml';
import { diagramPictures } from './diagramPictures';
import { embedLocalPictures } from './localPictures';
import type { ExportAnswer, ExportJob } from './exportTypes';

/**
 * A Word document of the light export document, diagrams drawn as pictures
 * where they can be. Built before the dialog opens, so a cancel has still
 * cost the build. Never rejects.
 */
export async function exportDocx(job: ExportJob): Promise<ExportAnswer> {
  let bytes: Uint8Array;
  let outcome: SaveOutcome;
  try {
    const light = buildExportHtml(job.source, job.title, 'light', job.documentPath ?? null);
    const { html, images } = await diagramPictures(await embedLocalPictures(light, 'raster'));
    // The document library is large and only this export needs it.
    const { docxPackage } = await import('./docxPackage');
    bytes = await docxPackage(html, job.title, images);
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
