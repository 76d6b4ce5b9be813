import { strFromU8, unzipSync } from 'fflate';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser, openApp, type App } from './harness/browser';
import type { FakeHostSetup } from './harness/fakeHost';

// Each case loads the page and runs a whole export; a busy machine stretches that a lot.
vi.setConfig({ testTimeout: 120_000 });

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const diagram = '```mermaid\ngraph TD\n  Start --> Finish\n```\n';
const brokenDiagram = '```mermaid\ngraph TD\n  A --> (((\n```\n';
// A 1×1 PNG.
const pixel = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==';

const plan = `# Plan\n\nThe word marzipanic is unique to this document.\n\n${diagram}`;

/** Opens the page with `/docs/Plan.MD` as the active document. */
async function openPlan(content: string, setup: FakeHostSetup = {}): Promise<App> {
  const app = await openApp(browser, { files: { '/docs/Plan.MD': content }, folders: ['/docs', '/out'], ...setup });
  const listening = () => app.page.evaluate(() => window.__fakeHost.listenerCount('file://open-external'));
  await expect.poll(listening, { timeout: 30_000 }).toBe(1);
  await app.emit('file://open-external', '/docs/Plan.MD');
  await expect
    .poll(() => app.page.getByRole('tab').allInnerTexts(), { timeout: 30_000 })
    .toEqual(expect.arrayContaining([expect.stringContaining('Plan.MD')]));
  await recordToasts(app);
  return app;
}

/** Records every text the toast shows, so a short-lived message cannot slip between two looks. */
function recordToasts(app: App) {
  return app.page.evaluate(() => {
    const seen: string[] = [];
    (window as Window & { __toasts?: string[] }).__toasts = seen;
    new MutationObserver(() => {
      const text = document.querySelector('.toast')?.textContent;
      if (text && seen[seen.length - 1] !== text) seen.push(text);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
}

async function expectToast(app: App, text: string) {
  const seen = () => app.page.evaluate(() => (window as Window & { __toasts?: string[] }).__toasts ?? []);
  await expect.poll(seen, { timeout: 60_000, interval: 200 }).toContain(text);
}

describe('HTML export', () => {
  it('writes the standalone document with drawn diagrams through save_file_path', async () => {
    const app = await openPlan(plan, { saveDialog: ['/out/Plan.html'] });
    const requests: string[] = [];
    app.page.on('request', (request) => requests.push(request.url()));
    await app.page.getByRole('button', { name: 'Export HTML' }).click();
    await expectToast(app, 'Exported to /out/Plan.html');

    const host = await app.host();
    expect(host.shellCalls.find((c) => c.op === 'save_dialog')?.args).toEqual({
      defaultPath: 'Plan.html',
      filters: [{ name: 'HTML', extensions: ['html'] }],
    });
    const html = host.files['/out/Plan.html'];
    expect(html.startsWith('<!doctype html><html><head><meta charset="utf-8"><title>Plan</title></head><body>')).toBe(true);
    expect(html).toMatch(/<\/article>\s*<\/body><\/html>$/);
    expect(html).toContain('<link rel="stylesheet" href="https://cdn.jsdelivr.net/npm/katex@0.16.11/dist/katex.min.css">');
    expect(html).toContain('marzipanic');
    expect(html).toMatch(/<div class="mermaid-graph" data-source="[^"]*"><svg [^>]*id="mexp-\d+-0"/);
    expect(host.recent[0]).toBe('/out/Plan.html');
    // Building the file never put it on the UI page, which would have fetched its KaTeX link.
    expect(requests.filter((url) => !url.startsWith(new URL(app.page.url()).origin))).toEqual([]);
    await app.close();
  });

  it('carries the pictures beside the document inside the file, and points at a missing one', async () => {
    const source = '# Plan\n\n![here](pics/a%20pixel.png)\n\n![gone](pics/gone.png)\n';
    const app = await openPlan(source, { saveDialog: ['/out/Plan.html'], images: { '/docs/pics/a pixel.png': pixel } });
    await app.page.getByRole('button', { name: 'Export HTML' }).click();
    await expectToast(app, 'Exported to /out/Plan.html');
    const html = (await app.host()).files['/out/Plan.html'];
    expect(html).toContain(`src="data:image/png;base64,${pixel}" alt="here"`);
    expect(html).toContain('src="file:///docs/pics/gone.png" alt="gone"');
    expect(html).not.toMatch(/local-image|data-local-path|loading="lazy"/);
    await app.close();
  });

  it('draws the good diagram and reports the broken one in its place, leaving nothing behind', async () => {
    const app = await openPlan(`${diagram}\n${brokenDiagram}`, { saveDialog: ['/out/Plan.html'] });
    await app.page.getByRole('button', { name: 'Export HTML' }).click();
    await expectToast(app, 'Exported to /out/Plan.html');

    const html = (await app.host()).files['/out/Plan.html'];
    const drawn = html.split('class="mermaid-graph"').slice(1);
    expect(drawn).toHaveLength(2);
    expect(drawn[0]).toMatch(/^ data-source="[^"]*"><svg /);
    expect(drawn[1]).toMatch(/^ data-source="[^"]*"><pre class="mermaid-error">[^<]+<\/pre><\/div>/);
    // The library's own error drawing must not linger at the bottom of the editor.
    expect(await app.page.locator('[id^="dmexp-"]').count()).toBe(0);
    await app.close();
  });
});

describe('DOCX export', () => {
  it('writes a Word document with the text, a drawn diagram as a picture and a broken one as its source', async () => {
    const app = await openPlan(plan + brokenDiagram, { saveDialog: ['/out/Plan.docx'] });
    await app.page.getByRole('button', { name: 'Export DOCX' }).click();
    await expectToast(app, 'Exported to /out/Plan.docx');

    const host = await app.host();
    expect(host.shellCalls.find((c) => c.op === 'save_dialog')?.args).toEqual({
      defaultPath: 'Plan.docx',
      filters: [{ name: 'Word Document', extensions: ['docx'] }],
    });
    const files = unzipSync(Uint8Array.from(host.binaryFiles['/out/Plan.docx']));
    const document = strFromU8(files['word/document.xml']);
    expect(document).toContain('marzipanic');
    // The drawing goes in as an SVG with a PNG beside it, for word processors without SVG.
    const media = Object.keys(files).filter((name) => name.startsWith('word/media/'));
    expect(media.map((name) => name.replace(/.*\./, '')).sort()).toEqual(['png', 'svg']);
    expect(document).not.toContain('Start --&gt; Finish');
    expect(document).toContain('A --&gt; (((');
    expect(host.recent[0]).toBe('/out/Plan.docx');
    await app.close();
  });

  it('puts the pictures beside the document into the Word document', async () => {
    const source = '# Plan\n\n![here](/docs/pics/pixel.png) and ![gone](gone.png)\n';
    const app = await openPlan(source, { saveDialog: ['/out/Plan.docx'], images: { '/docs/pics/pixel.png': pixel } });
    await app.page.getByRole('button', { name: 'Export DOCX' }).click();
    await expectToast(app, 'Exported to /out/Plan.docx');
    const files = unzipSync(Uint8Array.from((await app.host()).binaryFiles['/out/Plan.docx']));
    const media = Object.keys(files).filter((name) => name.startsWith('word/media/'));
    expect(media).toHaveLength(1);
    expect(Buffer.from(files[media[0]]).toString('base64')).toBe(pixel);
    expect(strFromU8(files['word/document.xml'])).toContain('gone');
    await app.close();
  });

  it('shows the host text when the file cannot be written', async () => {
    const app = await openPlan(plan, {
      saveDialog: ['/out/Plan.docx'],
      failures: { save_binary_file: 'Permission denied (os error 13)' },
    });
    await app.page.getByRole('button', { name: 'Export DOCX' }).click();
    await expectToast(app, 'Export failed: Could not write DOCX: Permission denied (os error 13)');
    await app.close();
  });
});

describe('cancelling the save dialog', () => {
  it.each(['Export HTML', 'Export DOCX'])('%s writes nothing and says so', async (button) => {
    const app = await openPlan(plan, { saveDialog: [null] });
    await app.page.getByRole('button', { name: button }).click();
    await expectToast(app, 'Export cancelled');
    const host = await app.host();
    expect(host.calls.map((c) => c.command)).not.toContain('save_file_path');
    expect(host.calls.map((c) => c.command)).not.toContain('save_binary_file');
    await app.close();
  });
});

describe('PDF export', () => {
  it('prints the document from a hidden frame, not the editor', async () => {
    const app = await openPlan(plan);
    // Runs in every frame as it is attached, so the export's frame reports what it was asked to print.
    await app.page.addInitScript(() => {
      if (window === window.top) return;
      window.print = () => {
        const top = window.top as Window & { __printed?: string[] };
        (top.__printed ??= []).push(document.documentElement.outerHTML);
      };
    });
    await app.page.getByRole('button', { name: 'Export PDF' }).click();
    await expectToast(app, 'Use the print dialog \u2192 "Save as PDF"');

    const printed = await app.page.evaluate(() => (window as Window & { __printed?: string[] }).__printed ?? []);
    expect(printed).toHaveLength(1);
    expect(printed[0]).toContain('<title>Plan</title>');
    expect(printed[0]).toContain('marzipanic');
    expect(printed[0]).toContain('<svg');
    expect(printed[0]).not.toContain('Export PDF');
    const frame = app.page.locator('iframe[aria-hidden="true"]');
    expect(await frame.count()).toBe(1);
    expect(await frame.evaluate((f) => [f.style.position, f.style.width, f.style.height, f.style.opacity])).toEqual([
      'fixed',
      '1px',
      '1px',
      '0',
    ]);
    // Nothing is written by the page for a PDF.
    expect((await app.host()).calls.map((c) => c.command)).not.toContain('save_file_path');
    await app.close();
  });

  it("prints math with the page's own KaTeX styles and fonts, fetching nothing from the web", async () => {
    const app = await openPlan('# Sums\n\nInline $x^2$ and\n\n$$\n\\sum_{i=1}^n i\n$$\n');
    const requests: string[] = [];
    app.page.on('request', (request) => requests.push(request.url()));
    await app.page.getByRole('button', { name: 'Export PDF' }).click();
    await expectToast(app, 'Use the print dialog \u2192 "Save as PDF"');

    const frame = app.page.frameLocator('iframe[aria-hidden="true"]');
    // KaTeX's stylesheet hides the MathML copy of each formula and sets its fonts.
    const styled = () =>
      frame.locator('.katex-mathml').first().evaluate((mathml) => getComputedStyle(mathml).position);
    await expect.poll(styled, { timeout: 30_000 }).toBe('absolute');
    const font = await frame.locator('.katex').first().evaluate((katex) => getComputedStyle(katex).fontFamily);
    expect(font).toContain('KaTeX_Main');
    expect(requests.filter((url) => !url.startsWith(new URL(app.page.url()).origin))).toEqual([]);
    await app.close();
  });
});
