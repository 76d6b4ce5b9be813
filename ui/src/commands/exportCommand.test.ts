import { describe, expect, it } from 'vitest';
import { exportJob, exportOutcomeMessage } from './exportCommand';
import type { ExportAnswer, ExportKind } from '../export/exportTypes';

describe('export job', () => {
  it.each([
    ['C:\\notes\\Plan.MD', 'Plan.MD', 'Plan'],
    ['/home/u/a.md.md', 'a.md.md', 'a.md'],
    ['/home/u/readme.markdown', 'readme.markdown', 'readme.markdown'],
    [undefined, 'untitled.md', 'untitled'],
  ])('names %s as %s titled %s, its pictures resolved beside it', (filePath, suggestedName, title) => {
    const tab = { id: 't', content: '# x', savedContent: '', lastViewed: 0, ...(filePath ? { filePath } : {}) };
    expect(exportJob(tab, false)).toEqual({ source: '# x', title, theme: 'light', suggestedName, documentPath: filePath });
    expect(exportJob(tab, true).theme).toBe('dark');
  });
});

describe('export outcome', () => {
  it.each<[ExportKind, ExportAnswer, string]>([
    ['pdf', { ok: true, path: 'print' }, 'Use the print dialog \u2192 "Save as PDF"'],
    ['html', { ok: true, path: '/d/a.html' }, 'Exported to /d/a.html'],
    ['docx', { ok: true, path: '/d/a.docx' }, 'Exported to /d/a.docx'],
    ['html', { ok: false, error: 'disk full' }, 'Export failed: disk full'],
    ['docx', { ok: false, error: '' }, 'Export cancelled'],
    ['pdf', { ok: false }, 'Export cancelled'],
    // An ok answer without a path is not a finished export.
    ['html', { ok: true }, 'Export cancelled'],
  ])('%s answered %j shows %j', (kind, answer, message) => {
    expect(exportOutcomeMessage(kind, answer)).toBe(message);
  });
});
