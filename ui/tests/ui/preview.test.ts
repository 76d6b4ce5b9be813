import { describe, expect, it, vi } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import type { FakeHostSetup } from './harness/fakeHost';
import { openWithDocument } from './flowHelpers';

// Each flow waits for the render worker and often for the diagram library.
vi.setConfig({ testTimeout: 90_000 });

const session = appPerTest();

const openWith = (text: string, setup?: FakeHostSetup) => openWithDocument(session, text, setup);

/** Every address the page has fetched since it started loading. */
const fetched = (page: Page) =>
  page.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name));

/** Types at the end of the document. */
async function typeAtEnd(page: Page, text: string): Promise<void> {
  await page.click('.cm-content');
  await page.keyboard.press('Control+End');
  await page.keyboard.type(text);
}

const article = '.preview-pane > article.folvex-export';
// The render worker and the diagram library load on first use, which takes a
// while on a busy machine.
const patient = { timeout: 20_000 };
/** The rendering the article shows, without the spacers that stand in for blocks out of view. */
const articleHtml = (page: Page) =>
  page.$eval(article, (el) => {
    const copy = el.cloneNode(true) as Element;
    copy.querySelectorAll(':scope > .preview-spacer').forEach((spacer) => spacer.remove());
    return copy.innerHTML;
  });

const twoDiagrams = [
  '# Diagrams',
  '',
  '```mermaid',
  'graph TD',
  '  A-->',
  '  this is not a diagram ((',
  '```',
  '',
  'Between them.',
  '',
  '```mermaid',
  'graph TD',
  '  Start-->Finish',
  '```',
  '',
].join('\n');

/** What each placeholder shows: "svg", "error: …" or "source". */
const diagramStates = (page: Page) =>
  page.$$eval('.preview-pane .mermaid-graph', (els) =>
    els.map((el) => {
      if (el.querySelector(':scope > svg')) return 'svg';
      const error = el.querySelector(':scope > pre.mermaid-error');
      return error ? `error: ${error.textContent ? 'message' : 'empty'}` : 'source';
    }),
  );

describe('live preview', () => {
  it('renders the document off the page thread and follows typing', async () => {
    const page = await openWith('# Notes\n\nFirst paragraph with <b>raw</b> markup.\n');
    await expect.poll(() => articleHtml(page), patient).toContain('<p>First paragraph with &lt;b&gt;raw&lt;/b&gt; markup.</p>');
    expect(await page.textContent(`${article} h1`)).toBe('Notes');

    await typeAtEnd(page, '\n- [x] typed *now*');
    await expect
      .poll(() => articleHtml(page), patient)
      .toContain('<li class="task-list-item enabled"><input class="task-list-item-checkbox" checked="" type="checkbox"> typed <em>now</em></li>');
    expect(page.workers().some((worker) => /\/assets\/renderWorker-[^/]*\.js$/.test(worker.url()))).toBe(true);
  });

  it('shows an emptied document as an empty article', async () => {
    const page = await openWith('# Only a heading\n');
    await expect.poll(() => articleHtml(page), patient).toContain('Only a heading');
    await page.click('.cm-content');
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Delete');
    await expect.poll(() => articleHtml(page), patient).toBe('');
  });

  it('loads math fonts from the page itself, never from the network', async () => {
    const page = await openWith('Euler: $e^{i\\pi}+1=0$\n');
    await page.waitForSelector(`${article} .katex`, patient);
    await expect
      .poll(() => page.evaluate(() => [...document.fonts].some((f) => f.family === 'KaTeX_Main' && f.status === 'loaded')))
      .toBe(true);
    const origin = new URL(page.url()).origin;
    const urls = await fetched(page);
    expect(urls.filter((url) => !url.startsWith(origin) && !url.startsWith('data:'))).toEqual([]);
    expect(urls.some((url) => /\/assets\/KaTeX_Main-Regular[^/]*\.woff2$/.test(url))).toBe(true);
  });
});

describe('diagrams', () => {
  it('shows a broken diagram as an error and still draws the next one, leaving nothing behind', async () => {
    const page = await openWith(twoDiagrams);
    await expect.poll(() => diagramStates(page), patient).toEqual(['error: message', 'svg']);
    // The library's own error drawing must not linger in the page.
    expect(await page.$$eval('body > div[id^="dm-"]', (els) => els.length)).toBe(0);
    expect(await page.getAttribute('.mermaid-graph >> nth=1', 'data-source')).toBe(
      encodeURIComponent('graph TD\n  Start-->Finish\n'),
    );
  });

  it('keeps unchanged diagrams drawn while other text changes, and redraws only the one edited', async () => {
    const page = await openWith('Intro\n\n```mermaid\ngraph TD\n  A-->B\n```\n\n```mermaid\ngraph LR\n  Z-->Y\n```');
    await expect.poll(() => diagramStates(page), patient).toEqual(['svg', 'svg']);
    await page.$$eval('.mermaid-graph > svg', (svgs) => svgs.forEach((svg) => svg.setAttribute('data-marked', 'kept')));
    const marks = () => page.$$eval('.mermaid-graph > svg', (svgs) => svgs.map((svg) => svg.getAttribute('data-marked')));

    await page.locator('.cm-content .cm-line', { hasText: 'Intro' }).click();
    await page.keyboard.press('End');
    await page.keyboard.type(' grows');
    await expect.poll(() => page.textContent(`${article} p`), patient).toBe('Intro grows');
    expect(await marks()).toEqual(['kept', 'kept']);

    await page.locator('.cm-content .cm-line', { hasText: 'A-->B' }).click();
    await page.keyboard.press('End');
    await page.keyboard.type('-->Cnew');
    await expect
      .poll(() => page.$$eval('.mermaid-graph > svg', (svgs) => svgs.map((s) => s.textContent?.includes('Cnew'))), patient)
      .toEqual([true, false]);
    expect(await marks()).toEqual([null, 'kept']);
  });

  it('redraws every diagram in the other theme when the theme changes', async () => {
    const page = await openWith('```mermaid\ngraph TD\n  A-->B\n```\n', { settings: { themeName: 'tokyo-night' } });
    const svgStyle = () => page.$eval('.mermaid-graph > svg > style', (style) => style.textContent ?? '').catch(() => '');
    await expect.poll(svgStyle, patient).not.toBe('');
    const dark = await svgStyle();

    await page.click('.toolbar button[aria-label="Toggle theme"]');
    await expect.poll(svgStyle, patient).not.toBe(dark);
    // mermaid's light theme fills nodes with its pale lavender.
    expect((await svgStyle()).toLowerCase()).toContain('#ececff');
    expect(dark.toLowerCase()).not.toContain('#ececff');
  });
});

describe('the preview\'s look', () => {
  it('colours code with the dark palette on a dark theme and the light one on a light theme', async () => {
    const page = await openWith('```js\nconst answer = 42;\n```\n', { settings: { themeName: 'tokyo-night' } });
    const keyword = () =>
      page.$eval(`${article} .hljs-keyword`, (el) => getComputedStyle(el).color).catch(() => '');
    await expect.poll(keyword, patient).toBe('rgb(255, 123, 114)');
    await page.click('.toolbar button[aria-label="Toggle theme"]');
    await expect.poll(keyword, patient).toBe('rgb(215, 58, 73)');
  });

  it('styles a heading "Root" like any heading, untouched by the page\'s own rules', async () => {
    const page = await openWith('Text before.\n\n# Root\n\n# Other\n');
    await page.waitForSelector(`${article} h1#root`, patient);
    const box = (id: string) =>
      page.$eval(`${article} h1#${id}`, (el) => {
        const style = getComputedStyle(el);
        return [style.marginTop, style.paddingBottom, style.height];
      });
    expect(await box('root')).toEqual(await box('other'));
  });
});

describe('clicks in the preview', () => {
  const linked = [
    '[web](https://example.com/page) [relative](other.md)',
    '',
    ...Array.from({ length: 80 }, (_, i) => `Filler paragraph ${i}.\n`),
    '## Far Section',
    '',
    ...Array.from({ length: 80 }, (_, i) => `More filler ${i}.\n`),
  ].join('\n');

  it('sends web links to the URL opener without leaving the page', async () => {
    const page = await openWith(linked);
    const before = page.url();
    await page.click(`${article} a[href="https://example.com/page"]`);
    await expect
      .poll(async () => (await session.current.host()).shellCalls.filter((c) => c.op === 'open_url').map((c) => c.args))
      .toEqual([{ url: 'https://example.com/page' }]);
    await page.click(`${article} a[href="other.md"]`);
    expect(page.url()).toBe(before);
    expect((await session.current.host()).shellCalls.filter((c) => c.op === 'open_url')).toHaveLength(1);
    expect(await page.$('.workspace')).not.toBeNull();
  });

  it('scrolls the pane to an in-page target and a clicked heading to the top', async () => {
    const page = await openWith(linked + '\n\n[back to far](#far-section)\n');
    await page.waitForSelector(`${article} a[href="#far-section"]`, patient);
    const headingOffset = () =>
      page.evaluate(() => {
        const pane = document.querySelector('.preview-pane')!.getBoundingClientRect();
        return Math.round(document.getElementById('far-section')!.getBoundingClientRect().top - pane.top);
      });
    await page.$eval('.preview-pane', (pane) => (pane.scrollTop = pane.scrollHeight));
    await page.click(`${article} a[href="#far-section"]`);
    await expect.poll(headingOffset).toBe(0);

    await page.$eval('.preview-pane', (pane) => (pane.scrollTop -= 100));
    await page.click(`${article} #far-section a.header-anchor`);
    await expect.poll(headingOffset).toBe(0);
    expect(new URL(page.url()).hash).toBe('');
  });

  it('ticks a task box in the preview only, until the rendered HTML changes', async () => {
    const page = await openWith('- [ ] water the plants\n\nMore text');
    const box = `${article} input.task-list-item-checkbox`;
    await page.click(box);
    expect(await page.isChecked(box)).toBe(true);
    expect(await page.textContent('.cm-content .cm-line')).toBe('- [ ] water the plants');

    await typeAtEnd(page, '!');
    await expect.poll(() => page.textContent(`${article} p`), patient).toBe('More text!');
    expect(await page.isChecked(box)).toBe(false);
  });
});

describe('scroll following', () => {
  it('leaves a preview shorter than its pane where it is', async () => {
    const page = await openWith('Short\n' + '\n'.repeat(300) + 'end\n');
    await expect.poll(() => page.textContent(`${article} p`), patient).toBe('Short');
    await page.$eval('.cm-scroller', (scroller) => (scroller.scrollTop = scroller.scrollHeight));
    await expect.poll(() => page.$eval('.cm-scroller', (s) => s.scrollTop)).toBeGreaterThan(0);
    expect(await page.$eval('.preview-pane', (pane) => pane.scrollTop)).toBe(0);
  });
});

describe('a long document', () => {
  const parts = 600;
  const long = [
    '[to a far part](#part-500)',
    '',
    ...Array.from({ length: parts }, (_, i) => `## Part ${i}\n\nParagraph ${i} of the long document.\n`),
    '```mermaid',
    'graph TD',
    '  Far-->Away',
    '```',
    '',
  ].join('\n');

  /** Where an element is seen in the pane: its top in px from the pane's top, or null when it is not in the page. */
  const seenAt = (page: Page, selector: string) =>
    page.evaluate((selector) => {
      const el = document.querySelector(selector);
      if (!el) return null;
      const pane = document.querySelector('.preview-pane')!.getBoundingClientRect();
      return Math.round(el.getBoundingClientRect().top - pane.top) + 0; // never -0
    }, selector);
  const inView = async (page: Page, selector: string) => {
    const top = await seenAt(page, selector);
    const height = await page.$eval('.preview-pane', (pane) => pane.clientHeight);
    return top !== null && top >= 0 && top < height;
  };

  it('never shows the last document once another is shown', async () => {
    // Long enough that its start is rendered first, and its whole rendering takes a while.
    const longer = long.repeat(3);
    const page = await openWith('# Alpha\n\nalphaword is only here.\n', { files: { '/notes/long.md': longer } });
    await page.waitForSelector(`${article} h1#alpha`, patient);
    // Frame by frame from the switch on: the file the toolbar names, and what the article holds.
    await page.evaluate(() => {
      const frames: string[] = [];
      Object.assign(window, { __frames: frames });
      let after = 0;
      const tick = () => {
        const name = document.querySelector('.toolbar-file .file-name')?.textContent ?? '';
        const text = document.querySelector('.preview-pane > article')?.textContent ?? '';
        frames.push(`${name}:${text.includes('alphaword') ? 'alpha' : text.includes('Part 0') ? 'long' : 'empty'}`);
        if (text.includes('Part 0')) after++;
        if (after < 20) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      window.__fakeHost.emit('file://open-external', '/notes/long.md');
    });
    const frames = () => page.evaluate(() => (window as unknown as { __frames: string[] }).__frames);
    await expect.poll(async () => (await frames()).filter((f) => f === 'long.md:long').length, patient).toBe(20);
    expect((await frames()).filter((f) => f === 'long.md:alpha')).toEqual([]);
  });

  it('has only the blocks near the view in the page, and draws the end when scrolled there', async () => {
    const page = await openWith(long);
    await page.waitForSelector(`${article} h2#part-0`, patient);
    expect(await page.$$eval(`${article} > h2`, (headings) => headings.length)).toBeLessThan(parts / 2);

    await page.$eval('.preview-pane', (pane) => (pane.scrollTop = pane.scrollHeight));
    await expect.poll(() => inView(page, `${article} .mermaid-graph`), patient).toBe(true);
    await expect.poll(() => diagramStates(page), patient).toEqual(['svg']);
    expect(await page.$(`${article} h2#part-0`)).toBeNull();
    // Text far from anything measured yet still reads in order.
    const shown = await page.$$eval(`${article} > h2`, (headings) => headings.map((h) => h.textContent));
    expect(shown.at(-1)).toBe('Part 599');
    expect(shown).toEqual(shown.map((_, i) => `Part ${600 - shown.length + i}`));
  });

  it('brings a far heading into the page for an in-page link and scrolls it to the top', async () => {
    const page = await openWith(long);
    await page.click(`${article} a[href="#part-500"]`, patient);
    await expect.poll(() => seenAt(page, `${article} #part-500`)).toBe(0);
  });

  it('follows the editor to the end of the document, and laying out again does not move the view', async () => {
    const page = await openWith(long);
    await page.waitForSelector(`${article} h2#part-0`, patient);
    await page.$eval('.cm-scroller', (scroller) => (scroller.scrollTop = scroller.scrollHeight));
    await expect.poll(() => inView(page, `${article} #part-599`), patient).toBe(true);

    const before = await seenAt(page, `${article} #part-599`);
    await page.$eval('.preview-pane', (pane) => pane.dispatchEvent(new Event('scroll')));
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    expect(await seenAt(page, `${article} #part-599`)).toBe(before);
  });
});
