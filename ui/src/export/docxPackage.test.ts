import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { strFromU8, unzipSync } from 'fflate';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildExportHtml } from './buildExportHtml';
import { docxPackage } from './docxPackage';

const fixture = readFileSync(new URL('./fixtures/report.md', import.meta.url), 'utf8');

let bytes: Uint8Array;
let scratch: string;
beforeAll(async () => {
  bytes = await docxPackage(buildExportHtml(fixture, 'Harvest', 'light'), 'Harvest');
  scratch = mkdtempSync(join(tmpdir(), 'velloran-docx-'));
}, 60_000);
afterAll(() => {
  rmSync(scratch, { recursive: true, force: true });
});

/** The document as LibreOffice Writer reads it, saved as plain text: one line per paragraph or table cell. */
async function textFromWriter(docx: Uint8Array): Promise<string[]> {
  const file = join(scratch, 'Harvest.docx');
  writeFileSync(file, docx);
  const args = [
    '--headless',
    '--norestore',
    // Its own profile, so a Writer the user has open (or another test run) is neither joined nor disturbed.
    `-env:UserInstallation=file://${join(scratch, 'profile')}`,
    '--convert-to',
    'txt:Text',
    '--outdir',
    scratch,
    file,
  ];
  try {
    await promisify(execFile)('soffice', args, { timeout: 150_000 });
  } catch (e) {
    throw new Error(`LibreOffice (libreoffice-writer-nogui, installed by scripts/bootstrap.sh) could not convert: ${String(e)}`);
  }
  return readFileSync(join(scratch, 'Harvest.txt'), 'utf8')
    .replace(/^\uFEFF/, '')
    .split(/\r?\n/)
    .map((line) => line.trim());
}

/** The XML of the run whose text is `text`. */
function runOf(document: string, text: string): string {
  const end = document.indexOf(`>${text}</w:t>`);
  expect(end).toBeGreaterThan(0);
  return document.slice(document.lastIndexOf('<w:r>', end), end);
}

describe('the Word document of an export', () => {
  it('opens in LibreOffice Writer with its words, table cells and list items', { timeout: 180_000 }, async () => {
    const lines = await textFromWriter(bytes);
    expect(lines).toEqual(
      expect.arrayContaining([
        'Harvest report',
        'The orchard gave plentiful pears, no apples and a ledger.',
        'Quinces',
        '12',
        'Medlars',
        '7',
        '1. Picking',
        '2. Sorting',
        '1. Grading by size',
        '• Baskets',
        'Quoted wisdom of the orchard keeper.',
        'const crates = 19;',
        'A formula KaTeX cannot read: \\frac{1}{.',
      ]),
    );
    expect(lines.find((line) => line.endsWith('Wicker baskets'))).toBeDefined();
    expect(lines.find((line) => line.endsWith('☒ Cider pressed'))).toBeDefined();
    expect(lines.find((line) => line.endsWith('☐ Jam jarred'))).toBeDefined();
  });

  it('keeps what plain text cannot show: equations, footnotes, pictures, fonts and the page', () => {
    const files = unzipSync(bytes);
    const document = strFromU8(files['word/document.xml']);
    expect(document).toContain('w:orient="portrait"');
    // Math is Word's own: a superscript inline, a fraction and a root on their own line.
    expect(document).toMatch(/<m:oMath>.*<m:sSup>/);
    expect(document).toMatch(/<m:f>.*<m:rad>/);
    // Code, and math KaTeX could not read, are in the monospace font.
    expect(runOf(document, ' crates = ')).toContain('w:ascii="Courier New"');
    // Highlighted in the light palette: a keyword is GitHub's red.
    expect(runOf(document, 'const')).toContain('<w:color w:val="D73A49"/>');
    expect(runOf(document, '\\frac{1}{')).toContain('w:ascii="Courier New"');
    expect(strFromU8(files['word/footnotes.xml'])).toContain('The cellar keeps them cool.');
    expect(Object.keys(files).filter((name) => name.startsWith('word/media/'))).toHaveLength(1);
    // A heading is not a blue link to itself, as it is on a web page.
    expect(runOf(document, 'Harvest report')).not.toContain('0969DA');
  });
});

describe('wiki links in the Word document', () => {
  it('keep their shown text', async () => {
    const source = 'See [[Ledger#Pears|the ledger]] and [[Cellar]].';
    const document = strFromU8(unzipSync(await docxPackage(buildExportHtml(source, 'Links', 'light'), 'Links'))['word/document.xml']);
    const text = [...document.matchAll(/<w:t(?: [^>]*)?>([^<]*)<\/w:t>/g)].map((match) => match[1]).join('');
    expect(text).toContain('See the ledger and Cellar.');
  });
});
