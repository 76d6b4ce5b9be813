import { describe, expect, it } from 'vitest';
import { appPerTest } from './harness/browser';
import type { FakeHostSetup } from './harness/fakeHost';
import { dirtyMarks, expectToast, fileName, poll, tabNames, typeAtEnd } from './flowHelpers';

const session = appPerTest();
const start = (setup: FakeHostSetup = {}) => session.open(setup, { waitFor: '.cm-content' });
// The recovery is held until the page is up: on a slow machine its toast
// could otherwise come and go before the test looks.
async function startRecovering(setup: FakeHostSetup) {
  const app = await start({ ...setup, held: ['recover_documents'] });
  await app.page.evaluate(() => window.__fakeHost.release('recover_documents'));
  return app;
}
const editorText = (page: import('playwright-core').Page) => page.locator('.cm-content').textContent();

describe('recovering unsaved documents at start', { timeout: 90_000 }, () => {
  it('opens each as an unsaved tab with its text, the first in front, and says how many', async () => {
    const { page } = await startRecovering({
      files: { '/notes/plan.md': '# Plan\n' },
      recovery: {
        documents: [
          { key: 'tab-1-4', path: '/notes/plan.md', content: '# Plan\nunsaved line\n' },
          { key: 'tab-1-5', content: 'typed into a new tab' },
        ],
      },
    });
    await expectToast(page, 'Recovered 2 unsaved documents');
    expect(await tabNames(page)).toEqual(['untitled.md', 'plan.md', 'untitled.md']);
    expect(await fileName(page)).toBe('plan.md');
    await poll(() => editorText(page)).toContain('unsaved line');
    await poll(() => dirtyMarks(page)).toBe(3);
    await page.locator('.tab-bar .tab').nth(2).click();
    await poll(() => editorText(page)).toBe('typed into a new tab');
    await poll(() => dirtyMarks(page)).toBe(3);
    expect(await page.locator('.disk-change-bar').count()).toBe(0);
  });

  it.each([
    ['changed', { '/notes/plan.md': 'rewritten elsewhere\n' }, 'plan.md changed on disk.'],
    ['deleted', {}, 'plan.md was deleted from disk.'],
  ])('still recovers a document whose file was %s since, and says so over the editor', async (_how, files, bar) => {
    const { page } = await startRecovering({
      files,
      recovery: { documents: [{ key: 'tab-1-4', path: '/notes/plan.md', content: 'mine\n', readAs: '# Plan\n' }] },
    });
    await expectToast(page, 'Recovered 1 unsaved document');
    await poll(() => page.locator('.disk-change-bar .disk-change-message').textContent()).toBe(bar);
    expect(await editorText(page)).toBe('mine');
    await poll(() => dirtyMarks(page)).toBe(3);
  });

  it('names the entries it could not read, and starts normally', async () => {
    const { page } = await startRecovering({
      recovery: { documents: [{ key: 'tab-1-2', content: 'kept' }], unreadable: ['tab-1-3.json'] },
    });
    await expectToast(page, 'Recovered 1 unsaved document; could not read tab-1-3.json');
    await poll(() => editorText(page)).toBe('kept');
  });

  it('keeps a file opened from outside in front when it came first', async () => {
    const { page, emit } = await start({
      files: { '/notes/a.md': 'A' },
      recovery: { documents: [{ key: 'tab-1-2', content: 'kept' }] },
      held: ['recover_documents'],
    });
    await emit('file://open-external', '/notes/a.md');
    await poll(() => fileName(page)).toBe('a.md');
    await page.evaluate(() => window.__fakeHost.release('recover_documents'));
    await expectToast(page, 'Recovered 1 unsaved document');
    expect(await fileName(page)).toBe('a.md');
    expect(await tabNames(page)).toEqual(['untitled.md', 'a.md', 'untitled.md']);
  });
});

describe('keeping unsaved text in the journal', { timeout: 90_000 }, () => {
  it('sends a dirty tab when typing rests, and drops it when saved and when closed unsaved', async () => {
    const { page, host } = await start({ files: { '/d/a.md': 'A\n' }, openDialog: ['/d/a.md'] });
    await page.keyboard.press('Control+o');
    await poll(() => fileName(page)).toBe('a.md');
    await typeAtEnd(page, 'typed');
    const entries = async () => Object.values((await host()).journal);
    await poll(entries).toEqual([expect.objectContaining({ path: '/d/a.md', content: 'A\ntyped' })]);
    await page.keyboard.press('Control+s');
    await expectToast(page, 'Saved');
    await poll(entries).toEqual([]);

    await page.keyboard.press('Control+t');
    await typeAtEnd(page, 'scratch');
    await poll(entries).toEqual([expect.objectContaining({ path: null, content: 'scratch' })]);
    page.once('dialog', (dialog) => void dialog.accept());
    await page.keyboard.press('Control+w');
    await poll(entries).toEqual([]);
    // Only tabs whose text changed were ever sent: the clean welcome tab never was.
    const written = (await host()).calls.filter((c) => c.command === 'journal_write').map((c) => c.args.content);
    expect(written).toEqual(['A\ntyped', 'scratch']);
  });

  it('sends the newest text before the window-close question is shown', async () => {
    const { page, host, emit } = await start();
    await typeAtEnd(page, 'last words');
    let asked = false;
    page.once('dialog', (dialog) => {
      asked = true;
      void dialog.dismiss();
    });
    await emit('window://close-requested', null);
    await poll(() => asked).toBe(true);
    const state = await host();
    const write = state.calls.find((c) => c.command === 'journal_write' && String(c.args.content).endsWith('last words'));
    const answer = state.shellCalls.find((c) => c.op === 'close_answer');
    expect(write).toBeDefined();
    expect(answer?.args.close).toBe(false);
    expect(write!.at).toBeLessThan(answer!.at);
  });

  it('says when it could not keep a copy, and typing and saving go on', async () => {
    const { page, host } = await start({
      files: { '/d/a.md': 'A\n' },
      openDialog: ['/d/a.md'],
      failures: { journal_write: 'No space left on device (os error 28)' },
    });
    await page.keyboard.press('Control+o');
    await poll(() => fileName(page)).toBe('a.md');
    await typeAtEnd(page, 'one');
    await expectToast(page, 'Could not keep a recovery copy: No space left on device (os error 28)');
    await typeAtEnd(page, ' two');
    await poll(async () => (await host()).calls.filter((c) => c.command === 'journal_write').length).toBe(2);
    await page.keyboard.press('Control+s');
    await expectToast(page, 'Saved');
    expect((await host()).files['/d/a.md']).toBe('A\none two');
  });

  it('keeps nothing when the host says there is no journal', async () => {
    const { page, host, emit } = await start({ recovery: { journaling: false } });
    await poll(async () => (await host()).calls.map((c) => c.command)).toContain('recover_documents');
    await typeAtEnd(page, 'typed');
    // The close question would send whatever is waiting first.
    page.once('dialog', (dialog) => void dialog.dismiss());
    await emit('window://close-requested', null);
    await poll(async () => (await host()).shellCalls.map((c) => c.op)).toContain('close_answer');
    expect((await host()).calls.map((c) => c.command)).not.toContain('journal_write');
  });
});
