// Never losing a word, end to end: text typed into a file's tab and an
// untitled tab comes back after the program is killed, and a file changed by
// another program is reloaded, or flagged and guarded when the tab is dirty
// (in the program that brought the text back).

import { describe, it, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, readFileSync, readdirSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, eventually, selenium } from './harness.mjs';

const { By, Key } = selenium;
const slow = { timeout: 120_000 };

function helpers(driver) {
  const text = (selector) =>
    driver.executeScript(`const e = document.querySelector(arguments[0]); return e ? e.textContent : ''`, selector);
  return {
    text,
    editorText: () =>
      driver.executeScript(`return [...document.querySelectorAll('.cm-line')].map((l) => l.textContent).join('\\n')`),
    tabNames: () =>
      driver.executeScript(`return [...document.querySelectorAll('.tab-bar .tab .tab-name')].map((t) => t.textContent)`),
    dirtyTab: (index) =>
      driver.executeScript(`return !!document.querySelectorAll('.tab-bar .tab')[arguments[0]]?.querySelector('.tab-dot')`, index),
    clickTab: (index) => driver.executeScript(`document.querySelectorAll('.tab-bar .tab')[arguments[0]].click()`, index),
    async typeAtEnd(words) {
      await eventually(() => driver.findElement(By.css('.cm-content')).click().then(() => true));
      await driver.actions().keyDown(Key.CONTROL).sendKeys(Key.END).keyUp(Key.CONTROL).perform();
      await driver.actions().sendKeys(words).perform();
    },
    save: () => driver.actions().keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform(),
  };
}

/** The texts in the journal entries of every instance folder. */
function journaled(dir) {
  const recovery = join(dir, 'data', 'com.velloran.pro', 'recovery');
  if (!existsSync(recovery)) return [];
  return readdirSync(recovery).flatMap((folder) =>
    readdirSync(join(recovery, folder))
      .filter((name) => name.endsWith('.json') && !name.startsWith('.'))
      .map((name) => JSON.parse(readFileSync(join(recovery, folder, name), 'utf8')).content),
  );
}

describe('never losing a word', () => {
  const notes = mkdtempSync(join(tmpdir(), 'velloran-e2e-recovery-'));
  let app;

  after(async () => {
    await app?.quit();
    rmSync(notes, { recursive: true, force: true });
  });

  it('brings back a file\'s tab and an untitled tab, unsaved, after the program is killed', slow, async () => {
    const note = join(notes, 'diary.md');
    writeFileSync(note, '# Diary\n\nSaved line.\n');
    app = await launch([note]);
    let page = helpers(app.driver);
    assert.ok(await eventually(async () => (await page.editorText()).includes('Saved line.'), 30_000));
    await page.typeAtEnd('Unsaved in the file.');
    await app.driver.executeScript('document.querySelector(`.toolbar [aria-label="New"]`).click()');
    await eventually(async () => (await page.tabNames()).length === 2);
    await page.typeAtEnd('Unsaved and untitled.');

    const kept = await eventually(() => {
      const texts = journaled(app.dir);
      return texts.some((t) => t.endsWith('Unsaved in the file.')) && texts.includes('Unsaved and untitled.') && texts;
    }, 20_000);
    assert.ok(kept, `the journal held: ${JSON.stringify(journaled(app.dir))}`);

    app.kill();
    const dir = app.dir;
    await app.quit();
    app = await launch([], { dir });
    page = helpers(app.driver);
    const names = await eventually(async () => {
      const shown = await page.tabNames();
      return shown.length === 3 && shown;
    }, 30_000);
    assert.deepEqual(names, ['untitled.md', 'diary.md', 'untitled.md']);
    assert.ok(await eventually(async () => (await page.editorText()).endsWith('Unsaved in the file.')));
    assert.ok(await page.dirtyTab(1));
    assert.ok(await page.dirtyTab(2));
    await page.clickTab(2);
    assert.ok(await eventually(async () => (await page.editorText()) === 'Unsaved and untitled.'));
    assert.equal(readFileSync(note, 'utf8'), '# Diary\n\nSaved line.\n', 'nothing was saved behind the user\'s back');
  });

  it('reloads a file changed by another program in its clean tab, flags it in a dirty one and asks before saving over the change', slow, async () => {
    const note = join(notes, 'shared.md');
    writeFileSync(note, 'First version.\n');
    const { driver } = app;
    const page = helpers(driver);
    await driver.executeScript("window.__velloranEvents.dispatch('file://open-external', arguments[0])", note);
    assert.ok(await eventually(async () => (await page.text('.toolbar-file .file-name')) === 'shared.md', 30_000));
    assert.ok(await eventually(async () => (await page.editorText()).includes('First version.'), 30_000));

    writeFileSync(note, 'Second version, from elsewhere.\n');
    assert.ok(await eventually(async () => (await page.editorText()).includes('Second version, from elsewhere.')));

    await page.typeAtEnd('Mine.');
    writeFileSync(note, 'Third version, from elsewhere.\n');
    const bar = await eventually(async () => (await page.text('.disk-change-bar .disk-change-message')) || false);
    assert.equal(bar, 'shared.md changed on disk.');
    assert.ok((await page.editorText()).endsWith('Mine.'), 'the user\'s text stays');

    const question = () => driver.findElements(By.css('[role="dialog"][aria-label="File changed on disk"]'));
    const answer = async (name) => {
      const [dialog] = await eventually(async () => ((await question()).length > 0 ? question() : false));
      // Read as text, not as what WebDriver sees drawn: the dialog fades in.
      const asked = await driver.executeScript('return arguments[0].textContent', dialog);
      assert.match(asked, /shared\.md changed on disk since you opened it\. Overwrite it\?/);
      await dialog.findElement(By.xpath(`.//button[text()="${name}"]`)).click();
      assert.ok(await eventually(async () => (await question()).length === 0));
    };
    await page.save();
    await answer('Cancel');
    assert.equal(readFileSync(note, 'utf8'), 'Third version, from elsewhere.\n');

    await page.save();
    await answer('Overwrite');
    assert.ok(await eventually(() => readFileSync(note, 'utf8').endsWith('Mine.')));
    assert.equal(readFileSync(note, 'utf8'), 'Second version, from elsewhere.\nMine.');
  });

  it('merges what another program wrote while keys were typed, without a question where the changes are apart', slow, async () => {
    const note = join(notes, 'merged.md');
    writeFileSync(note, '# Plans\n\nMonday: write.\n\nTuesday: read.\n');
    const { driver } = app;
    const page = helpers(driver);
    await driver.executeScript("window.__velloranEvents.dispatch('file://open-external', arguments[0])", note);
    assert.ok(await eventually(async () => (await page.text('.toolbar-file .file-name')) === 'merged.md', 30_000));
    assert.ok(await eventually(async () => (await page.editorText()).includes('Tuesday: read.'), 30_000));

    await page.typeAtEnd('Wednesday: ');
    writeFileSync(note, '# Plans for the week\n\nMonday: write.\n\nTuesday: read.\n');
    await driver.actions().sendKeys('rest.').perform();
    assert.ok(await eventually(async () => (await page.text('.disk-change-bar .disk-change-message')) === 'merged.md changed on disk.'));
    await driver.findElement(By.xpath('//div[contains(@class,"disk-change-bar")]//button[text()="Merge"]')).click();
    const merged = '# Plans for the week\n\nMonday: write.\n\nTuesday: read.\nWednesday: rest.';
    assert.ok(await eventually(async () => (await page.editorText()) === merged), `editor: ${await page.editorText()}`);
    assert.equal(readFileSync(note, 'utf8'), '# Plans for the week\n\nMonday: write.\n\nTuesday: read.\n', 'nothing is saved until the user saves');
    await page.save();
    assert.ok(await eventually(() => readFileSync(note, 'utf8') === merged));
  });

  it('compares a copy a sync tool left with its original and moves the copy to the desktop\'s trash', slow, async () => {
    const original = join(notes, 'synced plan.md');
    const copy = join(notes, 'synced plan.sync-conflict-20261217-101500-ABCDEF.md');
    writeFileSync(original, 'Plan:\nwalk\n');
    writeFileSync(copy, 'Plan:\nrun\n');
    const { driver } = app;
    const page = helpers(driver);
    await driver.executeScript("window.__velloranEvents.dispatch('file://open-external', arguments[0])", copy);
    const button = (label) => driver.findElement(By.xpath(`//button[text()="${label}"]`));
    assert.ok(await eventually(async () => (await page.text('.disk-change-bar .disk-change-message')) ===
      'synced plan.sync-conflict-20261217-101500-ABCDEF.md is a conflict copy of synced plan.md.', 30_000));
    await (await button('Compare with synced plan.md')).click();
    await eventually(() => button('Use theirs').then(() => true, () => false));
    await (await button('Use theirs')).click();
    assert.ok(await eventually(async () => (await page.text('.toolbar-file .file-name')) === 'synced plan.md'));
    assert.ok(await eventually(async () => (await page.editorText()) === 'Plan:\nrun\n'), `editor: ${await page.editorText()}`);

    await driver.executeScript(`[...document.querySelectorAll('.tab-bar .tab')].find((t) => t.textContent.includes('sync-conflict')).click()`);
    await eventually(() => button('Move copy to trash').then(() => true, () => false));
    await (await button('Move copy to trash')).click();
    assert.ok(await eventually(() => !existsSync(copy)), 'the copy left its folder');
    const trash = join(app.dir, 'data', 'Trash', 'files');
    assert.ok(await eventually(() => existsSync(trash) && readdirSync(trash).some((name) => name.includes('sync-conflict'))), 'the copy is in the trash');
    assert.equal(readFileSync(original, 'utf8'), 'Plan:\nwalk\n', 'nothing saved behind the user\'s back');
  });

  it('leaves no bar after a sync tool rewrites the same bytes in place many times', slow, async () => {
    const synced = join(notes, 'synced.md');
    const sentinel = join(notes, 'sentinel.md');
    writeFileSync(synced, 'Synced text.\n');
    writeFileSync(sentinel, 'Before.\n');
    const { driver } = app;
    const page = helpers(driver);
    for (const [file, name] of [[sentinel, 'sentinel.md'], [synced, 'synced.md']]) {
      await driver.executeScript("window.__velloranEvents.dispatch('file://open-external', arguments[0])", file);
      assert.ok(await eventually(async () => (await page.text('.toolbar-file .file-name')) === name, 30_000));
    }
    await page.typeAtEnd('Mine.');
    // Each write truncates the file first, as a sync tool writing in place does.
    for (let i = 0; i < 300; i++) writeFileSync(synced, 'Synced text.\n');
    // Changes are judged per file once it is quiet; one to another file made
    // afterwards is judged after the last of these.
    writeFileSync(sentinel, 'After.\n');
    assert.ok(await eventually(async () => (await page.text('.toast')) === 'Reloaded sentinel.md — changed on disk', 30_000));
    assert.equal(await page.text('.disk-change-bar .disk-change-message'), '');
    assert.equal(await page.editorText(), 'Synced text.\nMine.');
  });

  it('keeps a recovery copy of, and saves, a tab holding half of an emoji', slow, async () => {
    const note = join(notes, 'half.md');
    writeFileSync(note, 'Half: ');
    const { driver } = app;
    const page = helpers(driver);
    await driver.executeScript("window.__velloranEvents.dispatch('file://open-external', arguments[0])", note);
    assert.ok(await eventually(async () => (await page.text('.toolbar-file .file-name')) === 'half.md', 30_000));
    await page.typeAtEnd('x');
    // A paste cut in the middle of a surrogate pair leaves the editor holding
    // the lone half (a DataTransfer would mend it on the way, so the text goes
    // in as the editor's own change).
    await driver.executeScript(`
      const view = document.querySelector('.cm-content').cmTile.root.view;
      view.dispatch({ changes: { from: view.state.doc.length, insert: '\\uD83D!' } });`);
    const kept = await eventually(() => journaled(app.dir).find((t) => t.startsWith('Half: x')) ?? false, 20_000);
    assert.equal(kept, 'Half: x\uFFFD!');
    await page.save();
    assert.ok(await eventually(() => readFileSync(note, 'utf8') === 'Half: x\uFFFD!'), readFileSync(note, 'utf8'));
  });
});
