import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import type { FakeHostSetup } from './harness/fakeHost';
import { fileName, poll, toolbarButton } from './flowHelpers';

const session = appPerTest();

const vault = {
  '/vault/README.md': '# Readme\n',
  '/vault/Ideas-ready.md': 'ideas\n',
  '/vault/daily/monday.md': Array.from({ length: 20 }, (_, i) => (i === 11 ? '  Met Abby about the plan' : `line ${i + 1}`)).join('\n'),
  '/vault/notes.txt': 'not markdown, ab\n',
};

async function start(setup: FakeHostSetup = {}): Promise<Page> {
  const { page } = await session.open({ vaultRoot: '/vault', files: vault, ...setup }, { waitFor: '.cm-content' });
  await toolbarButton(page, 'Vault').click();
  await page.waitForSelector('.vault-pane');
  return page;
}

const fileNames = (page: Page) => page.locator('.vault-list .vault-file-name').allTextContents();
const calls = async (page: Page) => (await page.evaluate(() => window.__fakeHost.state.calls)).map((c) => c.command);
const search = (page: Page) => page.locator('.vault-search input');

describe('vault pane', { timeout: 90_000 }, () => {
  it('invites the user to choose a folder, and lists the chosen folder', async () => {
    const page = await start({ vaultRoot: null, openDialog: ['/vault'] });
    expect(await page.locator('.vault-pane > .pane-empty p').textContent()).toBe('Open a folder to browse all your markdown files in one place.');
    expect(await page.locator('.pane-action[title="Refresh"]').isDisabled()).toBe(true);

    await page.locator('.vault-pane .pane-empty button.primary').click();
    await poll(() => fileNames(page)).toEqual(['Ideas-ready.md', 'monday.md', 'README.md']);
    expect(await page.locator('.vault-root').textContent()).toBe('/vault');
    const host = await page.evaluate(() => window.__fakeHost.state);
    expect(host.shellCalls.find((c) => c.op === 'open_dialog')?.args).toEqual({ multiple: false, directory: true, filters: [] });
    expect(host.vaultRoot).toBe('/vault');
    expect(await page.locator('.vault-list button').first().getAttribute('title')).toBe('/vault/Ideas-ready.md');
    expect(await page.locator('.pane-action[title="Refresh"]').isDisabled()).toBe(false);
  });

  it('shows an empty list, and no error, when the listing fails', async () => {
    const page = await start({ failures: { list_vault_batches: 'Permission denied (os error 13)' } });
    await poll(() => page.locator('.vault-list .pane-empty').textContent()).toBe('No markdown files in this folder.');
    expect(await page.locator('.app').textContent()).not.toContain('Permission denied');
  });

  it('narrows the list by name as the user types, without asking the host', async () => {
    const page = await start();
    await poll(() => fileNames(page)).toHaveLength(3);
    // The placeholder outruns the pane: it ends in an ellipsis, not a cut letter.
    expect(await search(page).evaluate((input) => getComputedStyle(input).textOverflow)).toBe('ellipsis');
    const before = (await calls(page)).length;
    await search(page).fill('REA');
    await poll(() => fileNames(page)).toEqual(['Ideas-ready.md', 'README.md']);
    await search(page).fill('zzz');
    await poll(() => page.locator('.vault-list .pane-empty').textContent()).toBe('No markdown files in this folder.');
    await page.locator('.vault-search-clear').click();
    await poll(() => fileNames(page)).toHaveLength(3);
    expect(await page.locator('.vault-search-clear').count()).toBe(0);
    expect((await calls(page)).length).toBe(before);
  });

  it('searches the files on Enter, opens a hit, and goes back to the list when the filter is edited', async () => {
    const page = await start();
    await poll(() => fileNames(page)).toHaveLength(3);
    for (const text of ['a', '   ']) {
      await search(page).fill(text);
      await search(page).press('Enter');
    }
    expect(await calls(page)).not.toContain('search_vault');

    await search(page).fill('ab');
    await search(page).press('Enter');
    await poll(() => page.locator('.vault-results li').count()).toBe(1);
    expect(await page.locator('.vault-result-name').textContent()).toBe('monday.md');
    expect(await page.locator('.vault-result-snippet').textContent()).toBe('L12:   Met Abby about the plan');
    await page.locator('.vault-results button').click();
    await poll(() => fileName(page)).toBe('monday.md');

    await search(page).press('End');
    await search(page).press('c');
    await poll(() => page.locator('.vault-results').count()).toBe(0);
    expect(await page.locator('.vault-list .pane-empty').textContent()).toBe('No markdown files in this folder.');

    await search(page).fill('abc');
    await search(page).press('Enter');
    await poll(() => page.locator('.vault-results .pane-empty').textContent()).toBe('No matches.');
  });

  it('shows "Searching…" while a search runs, and only the newest search when Enter is pressed twice', async () => {
    const page = await start({ delays: { search_vault: [2500, 0] } });
    await poll(() => fileNames(page)).toHaveLength(3);
    await search(page).fill('ab');
    await search(page).press('Enter');
    await poll(() => page.locator('.vault-pane > .pane-empty').textContent()).toBe('Searching…');
    // A second file now holds the text, so the two searches answer differently.
    await page.evaluate(() => (window.__fakeHost.state.files['/vault/lab.md'] = 'lab notes\n'));
    await search(page).press('Enter');
    await poll(() => page.locator('.vault-result-name').allTextContents()).toEqual(['monday.md', 'lab.md']);
    // The first, slower answer arrives later and changes nothing.
    await poll(() => page.evaluate(() => window.__fakeHost.state.answered.filter((c) => c === 'search_vault').length)).toBe(2);
    // Drawn by the second frame after it arrived, had it changed anything.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    expect(await page.locator('.vault-result-name').allTextContents()).toEqual(['monday.md', 'lab.md']);
    expect(await page.locator('.vault-pane > .pane-empty').count()).toBe(0);
  });

  it('keeps the filter and the hits when closed and opened again, and forgets them through focus mode', async () => {
    const page = await start();
    await poll(() => fileNames(page)).toHaveLength(3);
    await search(page).fill('ab');
    await search(page).press('Enter');
    await poll(() => page.locator('.vault-results li').count()).toBe(1);

    await page.keyboard.press('Control+e');
    await poll(() => page.locator('.vault-pane').count()).toBe(0);
    await page.keyboard.press('Control+e');
    await poll(() => page.locator('.vault-results li').count()).toBe(1);
    expect(await search(page).inputValue()).toBe('ab');

    await page.keyboard.press('F11');
    await poll(() => page.locator('.focus-exit').count()).toBe(1);
    await page.keyboard.press('Escape');
    await poll(() => fileNames(page)).toHaveLength(3);
    expect(await search(page).inputValue()).toBe('');
  });

  it('follows the folder from before the listing is read, and shows what other programs change in it', async () => {
    const page = await start();
    await poll(() => fileNames(page)).toEqual(['Ideas-ready.md', 'monday.md', 'README.md']);
    const host = await page.evaluate(() => window.__fakeHost.state);
    const watched = host.shellCalls.find((c) => c.op === 'watch_vault');
    const listed = host.calls.find((c) => c.command === 'list_vault_batches');
    expect(watched?.args).toEqual({ root: '/vault' });
    expect(watched!.at).toBeLessThan(listed!.at);

    const entry = (path: string) => ({ path, name: path.slice(path.lastIndexOf('/') + 1), isDir: false, size: 1 });
    const emit = (payload: unknown) => page.evaluate((p) => window.__fakeHost.emit('vault://changed', p), payload);
    await emit({ root: '/vault', added: [entry('/vault/daily/tuesday.md'), entry('/vault/Archive.md')], removed: ['/vault/README.md'], rescanning: false });
    await poll(() => fileNames(page)).toEqual(['Archive.md', 'Ideas-ready.md', 'monday.md', 'tuesday.md']);
    // Applied to the listing shown, without reading the folder again, even
    // when the window comes back to the front.
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    expect((await calls(page)).filter((c) => c === 'list_vault_batches')).toHaveLength(1);

    // A batch for a folder no longer shown changes nothing.
    await emit({ root: '/elsewhere', added: [entry('/elsewhere/x.md')], removed: [], rescanning: false });
    expect(await page.locator('.vault-notice').count()).toBe(0);

    await emit({ root: '/vault', added: [], removed: [], rescanning: true });
    await poll(() => page.locator('.vault-notice').allTextContents()).toEqual([
      'Too many folders to watch: the vault is rescanned every few seconds.',
    ]);
    expect(await fileNames(page)).toEqual(['Archive.md', 'Ideas-ready.md', 'monday.md', 'tuesday.md']);
  });

  it('reads the folder again on a return to the window when the host cannot follow it', async () => {
    const page = await start({ failures: { watch_vault: 'No space left on device (os error 28)' } });
    await poll(() => fileNames(page)).toEqual(['Ideas-ready.md', 'monday.md', 'README.md']);
    await page.evaluate(() => {
      window.__fakeHost.state.files['/vault/Later.md'] = 'added by another program\n';
      window.dispatchEvent(new Event('focus'));
    });
    await poll(() => fileNames(page)).toEqual(['Ideas-ready.md', 'Later.md', 'monday.md', 'README.md']);
  });

  it('draws only the rows near the view of a 20,000-file listing, and narrows it by name', async () => {
    const files: Record<string, string> = {};
    for (let i = 0; i < 20_000; i++) files[`/big/note-${String(i).padStart(5, '0')}.md`] = '';
    const page = await start({ vaultRoot: '/big', files });
    await poll(() => fileNames(page).then((names) => names[0])).toBe('note-00000.md');
    const drawn = () => page.locator('.vault-list li:not(.virtual-spacer)').count();
    expect(await drawn()).toBeLessThan(100);

    const list = page.locator('.vault-list');
    const height = await list.evaluate((ul) => ul.scrollHeight);
    expect(height).toBeGreaterThan(20_000 * 20);
    await list.evaluate((ul) => (ul.scrollTop = ul.scrollHeight));
    await poll(() => fileNames(page).then((names) => names.at(-1))).toBe('note-19999.md');
    expect(await drawn()).toBeLessThan(100);

    // Rows still in view keep their elements while the list narrows.
    await list.evaluate((ul) => (ul.scrollTop = 0));
    await poll(() => fileNames(page).then((names) => names[0])).toBe('note-00000.md');
    await page.evaluate(() => {
      (window as unknown as { kept: Element | null }).kept = document.querySelector('.vault-list button[title="/big/note-00001.md"]');
    });
    await search(page).fill('note-0000');
    await poll(() => fileNames(page)).toHaveLength(10);
    expect(await page.evaluate(() => (window as unknown as { kept: Element }).kept.isConnected)).toBe(true);
  });
});
