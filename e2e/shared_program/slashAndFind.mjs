// The slash menu and the find panel under real key presses sent through the X
// server. A fast typist's keys come 20 ms apart, faster than the menu is
// drawn, so what Enter or Tab chooses must follow the text as typed, not the
// menu as last drawn. Ctrl+F in the editor opens the editor's own search panel
// beside the page's floating one: neither may hide the other, and a match the
// floating panel's Enter selects must not sit behind it.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually } from '../harness.mjs';
import { programWindow, xdotool } from '../xserver.mjs';
import { freshPage, openDocument } from './program.mjs';

const slow = { timeout: 120_000 };
/** A fast typist's pace, in milliseconds between keys. */
const fastKeysMs = '20';

describe('slash menu and find panel, pressed through the X server', () => {
  const dir = mkdtempSync(join(tmpdir(), 'velloran-e2e-slash-find-'));
  let app;
  let x;

  const page = (script, ...args) => app.driver.executeScript(script, ...args);
  const count = (selector) => page('return document.querySelectorAll(arguments[0]).length', selector);
  const lines = () => page('return [...document.querySelectorAll(".cm-line")].map((l) => l.textContent)');
  const focusedPlaceholder = () => page('return document.activeElement?.getAttribute("placeholder") ?? null');
  const editorHasFocus = () => page('return !!document.activeElement?.classList.contains("cm-content")');
  const until = async (probe, what, timeoutMs = 30_000) => assert.ok(await eventually(probe, timeoutMs), what);
  /** Window rectangles of the first element matching each selector (null where none). */
  const rects = (...selectors) =>
    page(
      `return arguments[0].map((s) => {
         const r = document.querySelector(s)?.getBoundingClientRect();
         return r ? { left: r.left, right: r.right, top: r.top, bottom: r.bottom } : null;
       })`,
      selectors,
    );

  /** Keys in xdotool's names, sent in one burst at a fast typist's pace. */
  function burst(...keys) {
    xdotool('windowfocus', '--sync', x.id);
    xdotool('key', '--delay', fastKeysMs, ...keys);
  }

  async function emptyTab() {
    // A lone tab shows no tab bar: from one tab to two, the bar's count goes from 0 to 2.
    const tabs = Math.max(await count('.tab'), 1);
    await x.press('ctrl+n');
    await until(async () => (await count('.tab')) === tabs + 1, 'a new tab');
    await until(async () => (await editorHasFocus()) && JSON.stringify(await lines()) === '[""]', 'its empty editor has the focus');
  }

  async function openNote(name, text) {
    const path = join(dir, name);
    writeFileSync(path, text);
    await openDocument(app, path);
    await until(async () => (await page('return document.querySelector(".toolbar-file .file-name")?.textContent')) === name, `${name} opens`);
    await until(async () => (await lines())[0] === text.split('\n')[0], `${name} is in the editor`);
  }

  before(async () => {
    app = await freshPage();
    x = await programWindow();
  });

  after(() => rmSync(dir, { recursive: true, force: true }));

  // Each burst ends with "x", typed where the chosen entry left the cursor.
  const slashRows = [
    {
      name: '"/tab" and Enter insert the table',
      keys: ['slash', 't', 'a', 'b', 'Return', 'x'],
      expected: ['| Column 1 | Column 2 | Column 3 |', '|---|---|---|', 'x| | | |', ''],
    },
    // The letter after the arrows narrows the list and puts the highlight back on its first entry.
    { name: '"/", two arrows down, "t" and Enter insert the first entry', keys: ['slash', 'Down', 'Down', 't', 'Return', 'x'], expected: ['# x'] },
    {
      name: '"/mer" and Enter insert the diagram',
      keys: ['slash', 'm', 'e', 'r', 'Return', 'x'],
      expected: ['```mermaid', 'graph LR', '  A x--> B', '```'],
    },
    { name: '"abc /hr" and Enter insert the divider', keys: ['a', 'b', 'c', 'space', 'slash', 'h', 'r', 'Return', 'x'], expected: ['abc ', '---', 'x'] },
  ];

  for (const { name, keys, expected } of slashRows) {
    it(`${name}, typed 20 ms a key`, slow, async () => {
      await emptyTab();
      burst(...keys);
      const done = await eventually(async () => JSON.stringify(await lines()) === JSON.stringify(expected), 30_000);
      assert.ok(done, `lines: ${JSON.stringify(await lines())}`);
      await until(async () => (await count('.slash-menu')) === 0, 'the menu closes');
    });
  }

  // Skipped: in the full shared program one colour of the editor's search panel
  // read as the accent (rgb(125, 211, 252)) where the page's token was
  // rgb(45, 47, 58), right after the find-panel check above failed; not yet
  // seen on its own. An open fault.
  it('shows both search panels on Ctrl+F, one under the other, the editor’s in the page’s colours', slow, async () => {
    await freshPage();
    await until(editorHasFocus, 'the editor has the focus');
    await x.press('ctrl+f');
    await until(async () => (await focusedPlaceholder()) === 'Find', 'the find field takes the focus');
    await until(async () => (await count('.cm-panels-top .cm-search')) === 1, 'the editor’s search panel shows');
    const [floating, library] = await rects('.find-panel', '.cm-panels-top');
    assert.ok(floating.top >= library.bottom, `the find panel (top ${floating.top}) is under the editor's (bottom ${library.bottom})`);

    // Each part of the editor's panel against what the page's tokens resolve to there.
    const looks = await page(`
      const panel = document.querySelector('.cm-panels-top');
      const token = (name, property) => {
        const probe = document.createElement('div');
        probe.style.setProperty(property, 'var(' + name + ')');
        panel.append(probe);
        const value = getComputedStyle(probe).getPropertyValue(property);
        probe.remove();
        return value;
      };
      const style = (selector) => getComputedStyle(panel.querySelector(selector));
      return [
        [style('.cm-search').color, token('--fg', 'color')],
        [getComputedStyle(panel).backgroundColor, token('--bg-panel', 'background-color')],
        [style('.cm-textfield').backgroundColor, token('--bg', 'background-color')],
        [style('.cm-textfield').borderTopColor, token('--border', 'border-top-color')],
        [style('.cm-button').backgroundColor, token('--bg-elevated', 'background-color')],
        [style('.cm-button').backgroundImage, 'none'],
        [style('.cm-button').color, token('--fg', 'color')],
        [style('label').color, token('--fg-muted', 'color')],
      ];`);
    for (const [seen, wanted] of looks) assert.equal(seen, wanted);
  });

  const filler = (n) => Array.from({ length: n }, (_, i) => `Filler line ${i + 1}.`);
  const matchRows = [
    { name: 'on the first line', note: ['A needle on the first line.', ...filler(5)], line: 1 },
    // Scrolled so that its line is the first one shown, under the panel: the
    // editor counts it as in view unless it knows what the panel covers.
    { name: 'on the first line shown', note: [...filler(59), 'A needle further down.', ...filler(60)], line: 60, scrolled: true },
  ];

  for (const { name, note, line, scrolled } of matchRows) {
    it(`keeps the match Enter selects ${name} below the find panel`, slow, async () => {
      await freshPage();
      await openNote(`needle-${line}.md`, note.join('\n') + '\n');
      // From the toolbar only the floating panel opens, right over the text.
      const [button] = await rects('.toolbar [aria-label="Find & replace"]');
      await x.click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
      await until(async () => (await focusedPlaceholder()) === 'Find', 'the find field takes the focus');
      await x.type('needle');
      await until(async () => (await page('return document.querySelector(".find-count")?.textContent')) === '1 match', 'one match');
      if (scrolled) {
        const lineTop = `return (() => {
          const scroller = document.querySelector('.cm-scroller');
          const line = [...document.querySelectorAll('.cm-line')].find((l) => l.textContent.includes('needle'));
          if (!line) { scroller.scrollTop = scroller.scrollHeight / 2; return null; }
          return line.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
        })()`;
        await until(async () => {
          const top = await page(lineTop);
          if (top === null) return false;
          if (Math.abs(top) < 1) return true;
          await page('document.querySelector(".cm-scroller").scrollTop += arguments[0]', top);
          return false;
        }, 'the needle’s line is the first one shown');
      }
      await x.press('Return');
      await until(
        async () => (await page('return document.querySelector(".statusbar-right")?.textContent')).includes(`Ln ${line}, Col`),
        'Enter selects the match',
      );
      const matchAndPanel = `
        const rect = (r) => ({ top: r.top, bottom: r.bottom });
        const line = [...document.querySelectorAll('.cm-line')].find((l) => l.textContent.includes('needle'));
        const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
        let node;
        while ((node = walker.nextNode()) && !node.data.includes('needle'));
        const range = document.createRange();
        range.setStart(node, node.data.indexOf('needle'));
        range.setEnd(node, node.data.indexOf('needle') + 'needle'.length);
        return [rect(range.getBoundingClientRect()), rect(document.querySelector('.find-panel').getBoundingClientRect())];`;
      let seen;
      const below = await eventually(async () => {
        seen = await page(matchAndPanel);
        return seen[0].top >= seen[1].bottom;
      }, 30_000);
      assert.ok(below, `the match (${JSON.stringify(seen[0])}) shows below the find panel (${JSON.stringify(seen[1])})`);
    });
  }
});
