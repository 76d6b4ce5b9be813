import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest, type App, type OpenOptions } from './harness/browser';
import type { FakeHostSetup } from './harness/fakeHost';
import { dirtyMarks, expectToast, fileName, poll, tabNames, toolbarButton, typeAtEnd } from './flowHelpers';

const session = appPerTest();

const start = (setup: FakeHostSetup = {}, options: OpenOptions = { waitFor: '.cm-content' }) => session.open(setup, options);

describe('startup', { timeout: 90_000 }, () => {
  it('shows the welcome document alone, without a tab bar', async () => {
    const { page } = await start();
    await poll(() => page.locator('.cm-content').textContent()).toContain('Welcome to Velloran Pro');
    expect(await fileName(page)).toBe('untitled.md');
    expect(await page.locator('.tab-bar').count()).toBe(0);
    expect(await page.locator('.app > .workspace > .panes.pane-split > .editor-container').count()).toBe(1);
  });

  it('takes view mode, theme and pane flags from the stored settings and asks about the first run', async () => {
    const { page, host } = await start({
      settings: { startupView: 'editor', themeName: 'sepia', outlineOpenByDefault: true },
      firstRun: true,
    });
    await page.waitForSelector('.panes.pane-editor');
    expect(await page.evaluate(() => [document.body.className, document.body.dataset.theme])).toEqual(['theme-light', 'sepia']);
    await poll(() => toolbarButton(page, 'Outline').getAttribute('class')).toContain('active');
    expect(await toolbarButton(page, 'AI tools').getAttribute('class')).not.toContain('active');
    expect((await host()).calls.map((c) => c.command)).toContain('first_run_check');
  });

  it.each([
    {
      stored: 'a record',
      setup: { settings: { themeName: 'sepia', density: 'spacious', editorFontSize: 20, keptFromLater: 'yes' } },
      look: { theme: ['theme-light', 'sepia'], toolbar: '46px', editorFont: '20px' },
      saved: { themeName: 'tokyo-night', density: 'spacious', editorFontSize: 20, keptFromLater: 'yes' },
    },
    {
      stored: 'a file the host could not read',
      setup: { settings: { themeName: 'sepia' }, failures: { get_settings: 'parse error at line 1, column 2' } },
      look: { theme: ['theme-dark', 'tokyo-night'], toolbar: '36px', editorFont: '16px' },
      saved: { themeName: 'github-light', density: 'comfortable', editorFontSize: 16 },
    },
  ])('draws its very first frame from $stored, and the first change stores it whole', async ({ setup, look, saved }) => {
    const { page, host } = await start(setup, { waitFor: '.cm-content', beforeLoad: watchFirstFrames });
    await poll(() => page.evaluate(() => (window as FirstFrames).__firstFrames?.editorFont)).toBeDefined();
    expect(await page.evaluate(() => (window as FirstFrames).__firstFrames)).toEqual(look);
    expect((await host()).calls.map((c) => c.command)).not.toContain('get_settings');
    await toolbarButton(page, 'Toggle theme').click();
    await poll(async () => (await host()).calls.filter((c) => c.command === 'set_settings').length).toBe(1);
    expect((await host()).calls.find((c) => c.command === 'set_settings')!.args.settings).toMatchObject(saved);
  });

  it.each([
    {
      started: 'a document that can be read',
      path: '/docs/b.md',
      shown: 'bee',
      tabs: ['untitled.md', 'b.md'],
      welcomeDrawn: false,
      toast: null,
    },
    {
      started: 'a document that cannot be read',
      path: '/docs/nope.md',
      shown: 'Welcome to Velloran Pro',
      tabs: [],
      welcomeDrawn: true,
      toast: 'Could not open: No such file or directory (os error 2)',
    },
  ])('started with $started, draws the welcome only if that document fails', async (row) => {
    const { page } = await start(
      // The read takes a while, as a large file's would: time enough to draw the welcome.
      { files: { '/docs/b.md': 'bee\n' }, startupDocument: row.path, delays: { read_document: 700 } },
      { waitFor: '.cm-content', beforeLoad: watchForWelcome },
    );
    await poll(() => page.locator('.cm-content').textContent()).toContain(row.shown);
    expect(await tabNames(page)).toEqual(row.tabs);
    if (row.toast) await expectToast(page, row.toast);
    expect(await page.evaluate(() => (window as { __welcomeDrawn?: boolean }).__welcomeDrawn === true)).toBe(row.welcomeDrawn);
  });
});

type FirstFrames = { __firstFrames?: { theme?: unknown; toolbar?: string; editorFont?: string } };

/**
 * Notes on the window how the page looked in the first frame that drew any of
 * it (theme and density), and the editor's font size in the first frame that
 * drew the editor. A frame's callbacks run just before it is painted.
 */
const watchFirstFrames = async (page: Page) => {
  await page.addInitScript(() => {
    const seen: NonNullable<FirstFrames['__firstFrames']> = {};
    (window as FirstFrames).__firstFrames = seen;
    const onFrame = () => {
      if (!seen.theme && document.getElementById('root')?.firstChild) {
        seen.theme = [document.body.className, document.body.dataset.theme];
        seen.toolbar = document.documentElement.style.getPropertyValue('--toolbar-min-h');
      }
      const editor = document.querySelector('.cm-editor');
      if (editor) seen.editorFont = getComputedStyle(editor).fontSize;
      else requestAnimationFrame(onFrame);
    };
    requestAnimationFrame(onFrame);
  });
};

/** Notes on the window whether the editor ever showed the welcome document. */
const watchForWelcome = async (page: Page) => {
  await page.addInitScript(() => {
    new MutationObserver(() => {
      if (document.querySelector('.cm-content')?.textContent?.includes('Welcome to Velloran Pro'))
        (window as { __welcomeDrawn?: boolean }).__welcomeDrawn = true;
    }).observe(document, { childList: true, subtree: true, characterData: true });
  });
};

describe('documents', { timeout: 90_000 }, () => {
  const files = { '/docs/a.md': '# A\n', '/docs/b.md': 'bee\n' };

  it('opens a file from the dialog into a new active tab, and re-opening switches back to it', async () => {
    const { page } = await start({ files, openDialog: ['/docs/a.md', '/docs/b.md', '/docs/a.md'] });
    await toolbarButton(page, 'Open').click();
    await poll(() => fileName(page)).toBe('a.md');
    await typeAtEnd(page, 'edited');
    await page.keyboard.press('Control+o');
    await poll(() => fileName(page)).toBe('b.md');
    await page.keyboard.press('Control+o');
    await poll(() => fileName(page)).toBe('a.md');
    expect(await tabNames(page)).toEqual(['untitled.md', 'a.md', 'b.md']);
    // The unsaved edit survived: the disk text was not read back over it.
    await poll(() => dirtyMarks(page)).toBe(3);
    await poll(() => page.locator('.cm-content').textContent()).toContain('edited');
  });

  it('shows a failed open in the toast and opens no tab', async () => {
    const { page } = await start({ openDialog: ['/docs/missing.md'] });
    await page.keyboard.press('Control+o');
    await expectToast(page, 'Could not open: No such file or directory (os error 2)');
    expect(await page.locator('.tab-bar').count()).toBe(0);
  });

  it('marks an edited document dirty in three places and clean again after saving', async () => {
    const { page, host } = await start({ files, openDialog: ['/docs/a.md'] });
    await page.keyboard.press('Control+o');
    await poll(() => fileName(page)).toBe('a.md');
    expect(await dirtyMarks(page)).toBe(0);
    await typeAtEnd(page, 'more');
    await poll(() => dirtyMarks(page)).toBe(3);
    await page.keyboard.press('Control+s');
    await expectToast(page, 'Saved');
    expect((await host()).files['/docs/a.md']).toBe('# A\nmore');
    expect(await dirtyMarks(page)).toBe(0);
  });

  it('becomes clean again when every edit is undone', async () => {
    const { page } = await start();
    await typeAtEnd(page, 'ab');
    await poll(() => dirtyMarks(page)).toBe(2);
    // Twice, in case a slow machine split the typing into two undo steps.
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    await poll(() => page.locator('.toolbar-file .dirty-indicator').count()).toBe(0);
    expect(await page.locator('.statusbar .statusbar-dirty').count()).toBe(0);
  });

  it.each([
    ['CRLF', '# A\r\n\r\nfirst\r\n', '# A\r\n\r\nfirst\r\nmore\r\nline'],
    ['mixed, CRLF first', '# A\r\n\nfirst\n', '# A\r\n\r\nfirst\r\nmore\r\nline'],
  ])('keeps %s line endings: undoing makes it clean, and Save writes them back', async (_, text, saved) => {
    const { page, host } = await start({ files: { '/docs/a.md': text }, openDialog: ['/docs/a.md'] });
    await page.keyboard.press('Control+o');
    await poll(() => fileName(page)).toBe('a.md');
    expect(await dirtyMarks(page)).toBe(0);
    await typeAtEnd(page, 'x');
    await poll(() => dirtyMarks(page)).toBe(3);
    await page.keyboard.press('Control+z');
    await poll(() => dirtyMarks(page)).toBe(0);

    await typeAtEnd(page, 'more');
    await page.keyboard.press('Enter');
    await page.keyboard.type('line');
    await page.keyboard.press('Control+s');
    await expectToast(page, 'Saved');
    expect((await host()).files['/docs/a.md']).toBe(saved);
  });

  it('saves the text as it was when Save was given, into the tab it was given for', async () => {
    // The write answers late, so the user can type and switch tabs while it runs.
    const { page, host } = await start({ files, openDialog: ['/docs/a.md'], delays: { save_document: 1500 } });
    await page.keyboard.press('Control+o');
    await poll(() => fileName(page)).toBe('a.md');
    await typeAtEnd(page, 'one');
    await page.keyboard.press('Control+s');
    await page.keyboard.type('two');
    await expectToast(page, 'Saved');
    expect((await host()).files['/docs/a.md']).toBe('# A\none');
    await poll(() => dirtyMarks(page)).toBe(3);

    await page.keyboard.press('Control+s');
    await page.keyboard.press('Control+Shift+Tab');
    await poll(() => fileName(page)).toBe('untitled.md');
    await poll(async () => (await host()).files['/docs/a.md']).toBe('# A\nonetwo');
    await poll(() => page.locator('.tab .tab-dot').count()).toBe(0);
    expect(await fileName(page)).toBe('untitled.md');
  });

  it('keeps the document dirty and says why when saving fails', async () => {
    const { page } = await start({ files, openDialog: ['/docs/a.md'], failures: { save_document: 'Permission denied (os error 13)' } });
    await page.keyboard.press('Control+o');
    await poll(() => fileName(page)).toBe('a.md');
    await typeAtEnd(page, 'x');
    await toolbarButton(page, 'Save').click();
    await expectToast(page, 'Save failed: Permission denied (os error 13)');
    await poll(() => dirtyMarks(page)).toBe(3);
  });

  it('asks for a path when a new document is saved; a cancelled dialog changes nothing and says nothing', async () => {
    const { page, host } = await start({ folders: ['/docs'], saveDialog: [null, '/docs/new.md'] });
    await page.keyboard.press('Control+t');
    await typeAtEnd(page, 'fresh');
    await page.keyboard.press('Control+s');
    await poll(async () => (await host()).shellCalls.filter((c) => c.op === 'save_dialog').length).toBe(1);
    const dialog = (await host()).shellCalls.find((c) => c.op === 'save_dialog');
    expect(dialog?.args.defaultPath).toBe('untitled.md');
    expect(await page.locator('.toast').count()).toBe(0);
    await poll(() => dirtyMarks(page)).toBe(3);

    await toolbarButton(page, 'Save As').click();
    await expectToast(page, 'Saved');
    expect((await host()).files['/docs/new.md']).toBe('fresh');
    expect(await fileName(page)).toBe('new.md');
    expect(await dirtyMarks(page)).toBe(0);
  });

  it('opens a document named by the host event, once per path', async () => {
    const { page, emit } = await start({ files });
    await page.waitForFunction(() => window.__fakeHost.listenerCount('file://open-external') === 1);
    await emit('file://open-external', '/docs/b.md');
    await poll(() => fileName(page)).toBe('b.md');
    await emit('file://open-external', '/docs/b.md');
    await emit('file://open-external', '/docs/nope.md');
    await expectToast(page, 'Could not open: No such file or directory (os error 2)');
    expect(await tabNames(page)).toEqual(['untitled.md', 'b.md']);
  });

  it.each([
    ['the window', 'body'],
    ['the editor, which leaves the document under the pointer alone', '.cm-content'],
  ])('opens the first file dropped on %s as a new untitled tab', async (_where, target) => {
    const { page } = await start();
    const before = await page.locator('.cm-content').textContent();
    await page.evaluate((selector) => {
      const data = new DataTransfer();
      data.items.add(new File(['# Dropped \u00e9\n'], 'one.md', { type: 'text/markdown' }));
      data.items.add(new File(['second'], 'two.md', { type: 'text/markdown' }));
      const at = document.querySelector(selector)!;
      const over = new DragEvent('dragover', { dataTransfer: data, cancelable: true, bubbles: true });
      at.dispatchEvent(over);
      if (!over.defaultPrevented) throw new Error('dragover was not accepted');
      const drop = new DragEvent('drop', { dataTransfer: data, cancelable: true, bubbles: true });
      at.dispatchEvent(drop);
      if (!drop.defaultPrevented) throw new Error('the drop was left to the web view');
    }, target);
    await poll(() => tabNames(page)).toEqual(['untitled.md', 'untitled.md']);
    await poll(() => page.locator('.cm-content').textContent()).toBe('# Dropped \u00e9');
    expect(await dirtyMarks(page)).toBe(0);
    await page.locator('.tab').first().click();
    await poll(() => page.locator('.cm-content').textContent()).toBe(before);
  });
});

describe('closing tabs', { timeout: 90_000 }, () => {
  it('asks before closing a dirty tab and keeps it on Cancel', async () => {
    const { page } = await start({ files: { '/docs/a.md': 'a' }, openDialog: ['/docs/a.md'] });
    await page.keyboard.press('Control+o');
    await poll(() => fileName(page)).toBe('a.md');
    await typeAtEnd(page, '!');
    const questions: string[] = [];
    page.once('dialog', (d) => {
      questions.push(d.message());
      void d.dismiss();
    });
    await page.keyboard.press('Control+w');
    await poll(() => questions).toEqual(['"a.md" has unsaved changes. Close anyway?']);
    expect(await tabNames(page)).toEqual(['untitled.md', 'a.md']);

    page.once('dialog', (d) => void d.accept());
    await page.locator('.tab.active .tab-close').click();
    await poll(() => page.locator('.tab-bar').count()).toBe(0);
    expect(await fileName(page)).toBe('untitled.md');
  });

  it('makes the last tab active after closing the active one, and leaves an empty tab after the last', async () => {
    const { page } = await start();
    for (let i = 0; i < 3; i++) await page.keyboard.press('Control+t');
    await page.locator('.tab').nth(1).click();
    await typeAtEnd(page, 'second');
    page.on('dialog', (d) => void d.accept());
    await page.keyboard.press('Control+w');
    await poll(() => page.locator('.tab').count()).toBe(3);
    expect(await page.locator('.tab').nth(2).getAttribute('class')).toContain('active');
    for (let i = 0; i < 3; i++) await page.keyboard.press('Control+w');
    await poll(() => page.locator('.tab-bar').count()).toBe(0);
    expect(await page.locator('.cm-content').textContent()).toBe('');
    expect(await dirtyMarks(page)).toBe(0);
  });
});

describe('closing the window', { timeout: 90_000 }, () => {
  async function requestClose(a: App) {
    await a.page.waitForFunction(() => window.__fakeHost.listenerCount('window://close-requested') === 1);
    await a.emit('window://close-requested', null);
  }
  const answers = async (a: App) =>
    (await a.host()).shellCalls.filter((c) => c.op === 'close_answer').map((c) => c.args.close);

  it('closes at once when nothing is unsaved', async () => {
    const a = await start();
    let asked = false;
    a.page.on('dialog', (d) => {
      asked = true;
      void d.dismiss();
    });
    await requestClose(a);
    await poll(() => answers(a)).toEqual([true]);
    expect(asked).toBe(false);
  });

  it.each([
    [1, false],
    [2, true],
  ])('with %i dirty documents asks first and passes on the answer (OK: %s)', async (dirty, ok) => {
    const a = await start();
    await typeAtEnd(a.page, 'x');
    if (dirty === 2) {
      await a.page.keyboard.press('Control+t');
      await typeAtEnd(a.page, 'y');
    }
    const questions: string[] = [];
    a.page.once('dialog', (d) => {
      questions.push(d.message());
      void (ok ? d.accept() : d.dismiss());
    });
    await requestClose(a);
    await poll(() => answers(a)).toEqual([ok]);
    expect(questions).toEqual([
      dirty === 1 ? '1 document has unsaved changes. Close anyway?' : '2 documents have unsaved changes. Close anyway?',
    ]);
  });
});

describe('look and modes', { timeout: 90_000 }, () => {
  it('restyles the page on theme toggle and saves the choice', async () => {
    const { page, host } = await start();
    await page.waitForFunction(() => document.body.className === 'theme-dark');
    const before = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    await toolbarButton(page, 'Toggle theme').click();
    await page.waitForFunction(() => document.body.className === 'theme-light');
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).not.toBe(before);
    await poll(async () => ((await host()).settings as { themeName?: string })?.themeName).toBe('github-light');
    await toolbarButton(page, 'Toggle theme').click();
    await page.waitForFunction(() => document.body.dataset.theme === 'tokyo-night');
  });

  it('hides the chrome in focus mode and brings it back with the exit button or Escape', async () => {
    const { page } = await start();
    await toolbarButton(page, 'Focus mode').click();
    await page.waitForSelector('.app.focus-active');
    expect(await page.locator('.toolbar, .statusbar').count()).toBe(0);
    expect(await page.locator('.focus-exit').textContent()).toBe(' Exit focus');
    expect(await page.locator('.focus-exit').getAttribute('title')).toBe('Exit focus mode (Esc)');
    await page.locator('.focus-exit').click();
    await page.waitForSelector('.toolbar');

    await page.keyboard.press('F11');
    await page.waitForSelector('.app.focus-active');
    await page.keyboard.press('Escape');
    await page.waitForSelector('.app:not(.focus-active) .toolbar');
  });

  it('shows export progress and its outcome in the toast', async () => {
    // The dialog answers late so that the progress message can be seen first.
    const { page, host } = await start({ folders: ['/docs'], saveDialog: ['/docs/welcome.html'], delays: { save_dialog: 1500 } });
    await toolbarButton(page, 'Export HTML').click();
    await expectToast(page, 'Exporting HTML\u2026');
    await expectToast(page, 'Exported to /docs/welcome.html');
    expect((await host()).files['/docs/welcome.html']).toContain('Welcome to Velloran Pro');
  });
});
