// PDF export in the real program: the page prints a hidden frame and the host
// turns that into GTK's print dialog for the frame. WebKit ignores
// window.print() in a page controlled by WebDriver, so this launch runs
// without it and is driven from the X server's side with xdotool. The host's
// print-to-file hook answers the dialog: "Print to File", PDF, our path.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { binary, eventually } from './harness.mjs';
import { encodePng } from './png.mjs';

const slow = { timeout: 180_000 };
const dataDirName = 'com.velloran.pro';

function requireTool(tool, pkg) {
  try {
    execFileSync('sh', ['-c', `command -v ${tool}`], { stdio: 'ignore' });
  } catch {
    throw new Error(`${tool} is not installed (Debian package ${pkg}; scripts/bootstrap.sh installs it)`);
  }
}

const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();

function pdfText(path) {
  if (!existsSync(path)) return undefined;
  try {
    return execFileSync('pdftotext', ['-layout', path, '-'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  } catch {
    return undefined; // still being written
  }
}

/** Starts the program in a fresh home; resolves once the page's own scripts have run. */
async function launchApp(dir) {
  const data = join(dir, 'data');
  mkdirSync(join(data, dataDirName), { recursive: true });
  // No welcome dialog over the page.
  writeFileSync(join(data, dataDirName, 'first-run-done'), '');
  const pdf = join(dir, 'printed.pdf');
  const child = spawn(binary, [], {
    env: {
      ...process.env,
      HOME: join(dir, 'home'),
      XDG_DATA_HOME: data,
      XDG_CONFIG_HOME: join(dir, 'config'),
      XDG_CACHE_HOME: join(dir, 'cache'),
      VELLORAN_PRINT_TO_FILE: pdf,
      // The host reports on stdout when the page's scripts have run.
      VELLORAN_BENCH: '1',
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (chunk) => (stdout += chunk));
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const started = await eventually(() => stdout.includes('first-script'), 60_000);
  return { child, pdf, started, stderr: () => stderr };
}

describe('PDF export', () => {
  let dir;
  let app;

  before(() => {
    requireTool('xdotool', 'xdotool');
    requireTool('pdftotext', 'poppler-utils');
    dir = mkdtempSync(join(tmpdir(), 'velloran-e2e-print-'));
    for (const sub of ['home', 'config', 'cache']) mkdirSync(join(dir, sub));
  });

  after(async () => {
    if (app) {
      app.child.kill();
      await new Promise((done) => (app.child.exitCode !== null ? done() : app.child.once('exit', done)));
    }
    // WebKit's helper processes outlive the program for a moment and may still
    // be writing caches; a temporary folder left behind must not fail the run.
    try {
      if (dir) rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 });
    } catch {
      // left for the system's temporary-file cleanup
    }
  });

  it('prints the exported document, not the editor, through the print dialog', slow, async () => {
    app = await launchApp(dir);
    assert.ok(app.started, 'the page started');
    const window = xdotool('search', '--sync', '--onlyvisible', '--name', '^Velloran Pro$').split('\n')[0];

    const word = `quixotrombone${process.pid}`;
    // A picture from the disk, by its absolute path: the PDF carries it.
    const picture = join(dir, 'pixels.png');
    writeFileSync(picture, encodePng(7, 3));
    let text;
    // Keys sent while the page is still mounting are lost (Ctrl+A and the
    // first letters among them), so a round that prints less than the whole
    // line is tried again; each round replaces the whole document.
    for (let round = 0; round < 3 && !text; round++) {
      xdotool('mousemove', '--window', window, '300', '400', 'click', '1');
      xdotool('key', '--clearmodifiers', 'ctrl+a');
      xdotool('type', '--delay', '20', `Quarterly print check ${word} ![p](${picture})`);
      // The palette's "Export to PDF" keeps the test clear of the toolbar's layout.
      xdotool('key', '--clearmodifiers', 'ctrl+p');
      await sleep(500); // the palette opens and takes the focus
      xdotool('type', '--delay', '20', 'Export to PDF');
      xdotool('key', 'Return');
      text = await eventually(() => {
        const t = pdfText(app.pdf);
        return t && t.includes(`Quarterly print check ${word}`) ? t : undefined;
      }, 45_000);
    }
    assert.ok(text, `a PDF holding the document was printed to ${app.pdf}; host said: ${app.stderr()}`);
    assert.match(text, /Quarterly print check/);
    // Printing the page itself would have brought the tab strip, the status
    // bar and the word twice (editor and preview).
    assert.doesNotMatch(text, /untitled\.md/);
    assert.doesNotMatch(text, /\bwords\b/);
    assert.equal(text.split(word).length - 1, 1);
    const images = execFileSync('pdfimages', ['-list', app.pdf], { encoding: 'utf8' });
    assert.match(images, /^\s*1\s+\d+\s+image\s+7\s+3\s/m, `the picture is in the PDF: ${images}`);
  });
});
