import { strFromU8, unzipSync } from 'fflate';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { exportDocx, exportHtml, type ExportJob } from './exportFlows';
import { buildStandaloneHtml } from './buildStandaloneHtml';
import { pickSavePath, saveBinaryFile, saveHtmlFile } from '../host/hostClient';

vi.mock('../render/renderMarkdown', () => ({
  renderMarkdown: (source: string) => {
    if (source === 'THROW') throw new Error('renderer broke');
    return `<p>${source}</p>\n`;
  },
}));
vi.mock('./buildStandaloneHtml', () => ({ buildStandaloneHtml: vi.fn() }));
vi.mock('../host/hostClient', () => ({
  saveHtmlFile: vi.fn(),
  pickSavePath: vi.fn(),
  saveBinaryFile: vi.fn(),
}));

const job: ExportJob = { source: 'Quarterly numbers', title: 'Plan', theme: 'dark', suggestedName: 'Plan.MD', documentPath: '/docs/Plan.MD' };

beforeEach(() => {
  vi.mocked(buildStandaloneHtml).mockResolvedValue('<!doctype html><p>doc</p>');
});
afterEach(() => {
  vi.resetAllMocks();
});

describe('exportHtml', () => {
  it('builds with the job and hands the document to the save dialog', async () => {
    vi.mocked(saveHtmlFile).mockResolvedValue({ path: '/out/Plan.html' });
    expect(await exportHtml(job)).toEqual({ ok: true, path: '/out/Plan.html' });
    expect(buildStandaloneHtml).toHaveBeenCalledWith('Quarterly numbers', 'Plan', 'dark', '/docs/Plan.MD');
    expect(saveHtmlFile).toHaveBeenCalledWith('<!doctype html><p>doc</p>', 'Plan.MD');
  });

  it.each([
    ['cancelled', {}, { ok: false }],
    ['a dialog failure', { error: 'saveDialog failed: denied' }, { ok: false, error: 'saveDialog failed: denied' }],
    ['a write failure', { error: 'save_file_path failed: disk full' }, { ok: false, error: 'save_file_path failed: disk full' }],
  ])('answers %s', async (_case, outcome, answer) => {
    vi.mocked(saveHtmlFile).mockResolvedValue(outcome);
    const result = await exportHtml(job);
    expect(result).toEqual(answer);
    expect('error' in result).toBe('error' in answer);
  });

  it.each([
    ['an Error', new Error('out of memory'), 'HTML export error: out of memory'],
    ['a plain text', 'no renderer', 'HTML export error: no renderer'],
  ])('turns %s thrown while building into a message', async (_case, failure, error) => {
    vi.mocked(buildStandaloneHtml).mockRejectedValue(failure);
    expect(await exportHtml(job)).toEqual({ ok: false, error });
    expect(saveHtmlFile).not.toHaveBeenCalled();
  });
});

describe('exportDocx', () => {
  // The document library is large to load, which a busy machine stretches.
  it('writes a portrait DOCX of the light document, built before the dialog opens', { timeout: 60_000 }, async () => {
    vi.mocked(pickSavePath).mockResolvedValue({ path: '/out/Plan.docx' });
    expect(await exportDocx(job)).toEqual({ ok: true, path: '/out/Plan.docx' });
    expect(pickSavePath).toHaveBeenCalledWith('Plan.MD', 'docx', 'Word Document');

    const [path, bytes] = vi.mocked(saveBinaryFile).mock.calls[0];
    expect(path).toBe('/out/Plan.docx');
    const files = unzipSync(bytes);
    const document = strFromU8(files['word/document.xml']);
    expect(document).toContain('w:orient="portrait"');
    // The body is WordprocessingML in the light look, not HTML for one word processor to import.
    expect(document).toMatch(/<w:color w:val="1F2328"\/>(<[^>]+>)*<w:t[^>]*>Quarterly numbers<\/w:t>/);
    expect(document).not.toContain('E6E6E6');
    expect(Object.keys(files).some((name) => name.endsWith('.mht'))).toBe(false);
    expect(strFromU8(files['docProps/core.xml'])).toContain('<dc:title>Plan</dc:title>');
    expect(buildStandaloneHtml).not.toHaveBeenCalled();
  });

  it.each([
    ['cancelled', {}, { ok: false }],
    ['a dialog failure', { error: 'saveDialog failed: denied' }, { ok: false, error: 'saveDialog failed: denied' }],
    ['an empty path', { path: '' }, { ok: false, error: 'No save path returned.' }],
  ])('answers %s without writing', async (_case, outcome, answer) => {
    vi.mocked(pickSavePath).mockResolvedValue(outcome);
    const result = await exportDocx(job);
    expect(result).toEqual(answer);
    expect('error' in result).toBe('error' in answer);
    expect(saveBinaryFile).not.toHaveBeenCalled();
  });

  it.each([
    ['the host text', 'Permission denied (os error 13)', 'Could not write DOCX: Permission denied (os error 13)'],
    ['an Error message', new Error('bridge closed'), 'Could not write DOCX: bridge closed'],
  ])('reports a failed write with %s', async (_case, failure, error) => {
    vi.mocked(pickSavePath).mockResolvedValue({ path: '/out/Plan.docx' });
    vi.mocked(saveBinaryFile).mockRejectedValue(failure);
    expect(await exportDocx(job)).toEqual({ ok: false, error });
  });

  it('reports a failure while building and never opens the dialog', async () => {
    expect(await exportDocx({ ...job, source: 'THROW' })).toEqual({ ok: false, error: 'DOCX export error: renderer broke' });
    expect(pickSavePath).not.toHaveBeenCalled();
  });
});
