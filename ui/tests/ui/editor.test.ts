import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import type { FakeHostSetup } from './harness/fakeHost';
import { openWithDocument } from './flowHelpers';

const session = appPerTest();

const openWith = (text: string, setup?: FakeHostSetup) => openWithDocument(session, text, setup);

/** Puts the cursor at the start of the document. */
async function cursorToStart(page: Page): Promise<void> {
  await page.click('.cm-content');
  await page.keyboard.press('Control+Home');
}

/** Runs a palette command by typing its label. */
async function runCommand(page: Page, label: string): Promise<void> {
  await page.keyboard.press('Control+p');
  await page.waitForSelector('.cmd-input');
  await page.keyboard.type(label);
  await page.keyboard.press('Enter');
  await page.waitForSelector('.cmd-palette', { state: 'detached' });
}

const lines = (count: number) => Array.from({ length: count }, (_, i) => `Line ${i + 1} of the note`).join('\n');

// A loaded machine can take a while to start Chromium and the page.
describe('editor pane in the workspace', { timeout: 90_000 }, () => {
  it('hands typed text to the workspace, which marks the document unsaved', async () => {
    const page = await openWith('# Note\n\nbody\n');
    expect(await page.locator('.toolbar-file .dirty-indicator').count()).toBe(0);
    await cursorToStart(page);
    await page.keyboard.type('Hello ');
    await expect.poll(() => page.locator('.toolbar-file .dirty-indicator').count()).toBe(1);
    expect(await page.locator('.cm-line').first().textContent()).toBe('Hello # Note');
  });

  it('reports the cursor to the status bar only once it moves, counting from 1', async () => {
    const page = await openWith('first\nsecond\nthird line\n');
    await expect.poll(() => page.locator('.statusbar-right').count()).toBe(1);
    expect(await page.locator('.statusbar-right').textContent()).not.toContain('Ln ');
    await cursorToStart(page);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    for (let i = 0; i < 4; i++) await page.keyboard.press('ArrowRight');
    await expect.poll(() => page.locator('.statusbar-right').textContent()).toContain('Ln 3, Col 5');
  });

  it('highlights Markdown', async () => {
    const page = await openWith('# Big title\n\nSome **strong** words\n');
    const heading = page.locator('.cm-line', { hasText: 'Big title' }).locator('span').first();
    const plain = page.locator('.cm-line', { hasText: 'Some' });
    await expect.poll(() => heading.count()).toBe(1);
    const weight = (el: Element) => getComputedStyle(el).fontWeight;
    expect(Number(await heading.evaluate(weight))).toBeGreaterThan(Number(await plain.evaluate(weight)));
    expect(await page.locator('.cm-line', { hasText: 'Some' }).locator('span', { hasText: 'strong' }).count()).toBe(1);
  });

  it('loads a fenced block language only when a block needs it, then highlights the block', async () => {
    const scripts: string[] = [];
    const page = await openWith('# Plain\n\nno code here\n');
    // The welcome document shown before this one has a diagram, whose library may still be arriving.
    await page.waitForSelector('.preview-pane article h1#plain');
    await page.waitForLoadState('networkidle');
    page.on('request', (request) => {
      if (request.resourceType() === 'script') scripts.push(request.url());
    });
    await page.click('.cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('more words\n');
    expect(scripts).toEqual([]);

    await page.keyboard.type('```python\ndef answer():\n');
    const keyword = page.locator('.cm-line', { hasText: 'answer' }).locator('span', { hasText: /^def$/ });
    await expect.poll(() => keyword.count()).toBe(1);
    // The parser arrives as its own script, fetched when the block appeared.
    expect(scripts.length).toBeGreaterThan(0);
  });

  it('highlights the part of a long document scrolled into view, far from where it opened, and keeps the top', async () => {
    // The parser works through 420 KB in the background; on a loaded machine that takes a while.
    const parseWait = 30_000;
    const part = (i: number) => `## Part ${i}\n\nWords of part ${i} with **strong** text.\n\n- an item\n\n`;
    const page = await openWith(Array.from({ length: 6000 }, (_, i) => part(i)).join(''));
    const styledHeading = (name: string) =>
      page.locator('.cm-line', { hasText: new RegExp(`^## ${name}$`) }).locator('span[class]').count();
    await expect.poll(() => styledHeading('Part 0'), { timeout: parseWait }).toBeGreaterThan(0);
    // Far below anything parsed on opening.
    await page.locator('.cm-scroller').evaluate((el) => (el.scrollTop = el.scrollHeight * 0.7));
    // The cursor's line at the top stays drawn too, so the last heading drawn is the one in view.
    const shownHeading = () => page.locator('.cm-line', { hasText: /^## Part \d+$/ }).last().textContent();
    await expect.poll(async () => Number((await shownHeading())!.slice('## Part '.length)), { timeout: parseWait }).toBeGreaterThan(3000);
    const visiblePart = (await shownHeading())!.slice(3);
    await expect.poll(() => styledHeading(visiblePart), { timeout: parseWait }).toBeGreaterThan(0);
    await page.locator('.cm-scroller').evaluate((el) => (el.scrollTop = 0));
    await expect.poll(() => styledHeading('Part 0'), { timeout: parseWait }).toBeGreaterThan(0);
  }, 150_000);

  it('highlights a fenced js block', async () => {
    const page = await openWith('```js\nconst answer = 42;\n```\n');
    const keyword = page.locator('.cm-line', { hasText: 'answer' }).locator('span', { hasText: /^const$/ });
    await expect.poll(() => keyword.count()).toBe(1);
  });

  it.each([
    ['line numbers switched off', { settings: { showLineNumbers: false } }, false],
    ['focus mode', {}, true],
  ])('shows no gutters with %s', async (_name, setup, focus) => {
    const page = await openWith('one\ntwo\n', setup);
    if (focus) {
      await expect.poll(() => page.locator('.cm-gutters').count()).toBeGreaterThan(0);
      await page.keyboard.press('F11');
      await page.waitForSelector('.editor-pane.editor-focus');
    }
    await expect.poll(() => page.locator('.cm-lineNumbers, .cm-foldGutter').count()).toBe(0);
    const gutterWidth = await page.evaluate(() => {
      const gutters = document.querySelector<HTMLElement>('.cm-gutters');
      return gutters ? gutters.getBoundingClientRect().width : 0;
    });
    expect(gutterWidth).toBe(0);
  });

  it('shows line numbers and fold markers by default', async () => {
    const page = await openWith('# one\n\ntwo\n');
    await expect.poll(() => page.locator('.cm-lineNumbers .cm-gutterElement', { hasText: /^3$/ }).count()).toBe(1);
    expect(await page.locator('.cm-foldGutter').count()).toBe(1);
  });

  it('writes in a centred column in focus mode and with the density padding otherwise', async () => {
    const page = await openWith('one\ntwo\n', { settings: { density: 'spacious' } });
    const padding = () =>
      page.evaluate(() => {
        const style = getComputedStyle(document.querySelector('.cm-content')!);
        return { left: parseFloat(style.paddingLeft), top: parseFloat(style.paddingTop) };
      });
    await expect.poll(padding).toEqual({ left: 26, top: 18 });

    await page.click('.cm-content');
    await page.keyboard.press('F11');
    await page.waitForSelector('.editor-pane.editor-focus');
    const rem = await page.evaluate(() => parseFloat(getComputedStyle(document.documentElement).fontSize));
    const { width } = (await page.locator('.cm-content').boundingBox())!;
    const focused = await padding();
    expect(focused.top).toBe(3 * rem);
    // At most 44rem of text, centred: the padding takes the rest of the width.
    expect(width - 2 * focused.left).toBeCloseTo(44 * rem, 0);
  });

  it('follows the spell check setting on the editable content', async () => {
    const page = await openWith('teh\n', { settings: { spellCheck: true } });
    expect(await page.getAttribute('.cm-content', 'spellcheck')).toBe('true');
  });

  it('opens its own search panel at the top on Ctrl+F while it has focus', async () => {
    const page = await openWith('find me\n');
    await page.click('.cm-content');
    await page.keyboard.press('Control+f');
    await page.waitForSelector('.cm-panels-top .cm-search');
    expect(await page.locator('.cm-panels-bottom .cm-search').count()).toBe(0);
  });

  it('reports the scroll position, which the preview follows from top to bottom', async () => {
    const page = await openWith(lines(400));
    const previewRatio = () =>
      page.evaluate(() => {
        const pane = document.querySelector<HTMLElement>('.preview-pane')!;
        return pane.scrollTop / (pane.scrollHeight - pane.clientHeight);
      });
    const scrollEditorTo = (where: 'top' | 'bottom') =>
      page.evaluate((to) => {
        const scroller = document.querySelector<HTMLElement>('.cm-scroller')!;
        scroller.scrollTop = to === 'top' ? 0 : scroller.scrollHeight;
      }, where);

    // The preview renders in a worker; it follows scroll reports that arrive once it has content.
    await page.waitForSelector('.preview-pane article > :not(.preview-spacer)');
    await scrollEditorTo('bottom');
    await expect.poll(previewRatio).toBeCloseTo(1, 2);
    await scrollEditorTo('top');
    await expect.poll(previewRatio).toBe(0);
  });

  it('keeps the same editor, its text and its undo history when the theme changes', async () => {
    const page = await openWith('start\n');
    expect(await page.locator('.editor-pane > .cm-theme .cm-editor').count()).toBe(1);
    await page.evaluate(() => ((document.querySelector('.cm-editor') as HTMLElement).dataset.before = 'yes'));
    await page.click('.cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('typed');

    await runCommand(page, 'Switch to light theme');
    await page.waitForSelector('.editor-pane > .cm-theme-light .cm-editor[data-before="yes"]');
    expect(await page.locator('.cm-content').textContent()).toBe('starttyped');
    await page.click('.cm-content');
    // A loaded machine may split the typing into several undo steps: one more each time round.
    await expect
      .poll(async () => {
        await page.keyboard.press('Control+z');
        return page.locator('.cm-content').textContent();
      })
      .toBe('start');
  });

  it('keeps the cursor line in the middle with typewriter scrolling', async () => {
    const page = await openWith(lines(300));
    await runCommand(page, 'Enable typewriter scrolling');
    await page.waitForSelector('.editor-pane.editor-typewriter');
    await cursorToStart(page);
    for (let i = 0; i < 80; i++) await page.keyboard.press('ArrowDown');
    const offCentre = () =>
      page.evaluate(() => {
        const scroller = document.querySelector('.cm-scroller')!.getBoundingClientRect();
        const cursor = document.querySelector('.cm-cursor')!.getBoundingClientRect();
        return Math.abs(cursor.top + cursor.height / 2 - (scroller.top + scroller.height / 2)) / cursor.height;
      });
    // Within a line of the middle (the content's top padding shifts it a little).
    await expect.poll(offCentre, { timeout: 10_000 }).toBeLessThan(1);
  });
});

describe('typing into a large document', { timeout: 90_000 }, () => {
  // Past 250,000 characters the editor hands its text out after the paint.
  const large = `# Large\n\n${'A line of a long note.\n'.repeat(12_000)}`;

  it('saves and counts as unsaved every key typed, even one whose text was not handed out yet', async () => {
    const page = await openWith(large);
    // With no frames, nothing handed out after the paint ever is.
    await page.evaluate(() => (window.requestAnimationFrame = () => 0));
    await page.click('.cm-content .cm-line');
    await page.keyboard.press('End');
    await page.keyboard.type('!');
    await page.keyboard.press('Control+s');
    await expect.poll(async () => (await session.current.host()).files['/notes/note.md']).toBe(large.replace('# Large', '# Large!'));

    await page.keyboard.type('?');
    let question = '';
    page.once('dialog', (dialog) => {
      question = dialog.message();
      void dialog.dismiss();
    });
    await page.keyboard.press('Control+w');
    await expect.poll(() => question).toContain('unsaved changes');
  });
});
