import { describe, expect, it } from 'vitest';
import { command, type CommandActions } from './registry';
import { keymap, matchShortcut, type KeyPress } from './shortcuts';

/** "Ctrl+Shift+s" → a key press; "Meta" stands for the other Ctrl key, "Alt" is carried but ignored. */
function press(keys: string): KeyPress & { altKey: boolean } {
  const parts = keys.split('+');
  // A trailing "+" means the plus key itself.
  const key = keys.endsWith('++') ? '+' : parts[parts.length - 1];
  return {
    key,
    ctrlKey: parts.includes('Ctrl'),
    metaKey: parts.includes('Meta'),
    shiftKey: parts.includes('Shift'),
    altKey: parts.includes('Alt'),
  };
}

describe('global shortcuts', () => {
  it.each<[string, string | undefined, boolean]>([
    ['Ctrl+,', 'view.settings', true],
    ['Ctrl+p', 'view.palette', true],
    ['Ctrl+Shift+P', undefined, false],
    ['Ctrl+f', 'edit.find', true],
    ['Ctrl+Shift+F', 'edit.find', true],
    ['F11', 'view.focus', true],
    ['Shift+F11', 'view.focus', true],
    ['Escape', 'view.escape', false],
    ['a', undefined, false],
    ['Enter', undefined, false],
    ['Shift+S', undefined, false],
    ['Ctrl+t', 'file.new', true],
    ['Ctrl+Shift+T', undefined, false],
    ['Ctrl+w', 'file.close', true],
    ['Ctrl+Shift+W', 'file.close', true],
    ['Ctrl+Tab', 'tab.next', true],
    ['Ctrl+Shift+Tab', 'tab.previous', true],
    ['Ctrl+n', 'file.new', true],
    ['Ctrl+Shift+N', 'file.new', true],
    ['Ctrl+o', 'file.open', true],
    ['Ctrl+Shift+O', 'file.open', true],
    ['Ctrl+s', 'file.save', true],
    ['Ctrl+Shift+S', 'file.saveas', true],
    ['Ctrl+\\', 'view.cycle', true],
    ['Ctrl+b', 'view.sidebar', true],
    ['Ctrl+j', 'view.ai', true],
    ['Ctrl+k', 'view.outline', true],
    ['Ctrl+e', 'view.vault', true],
    ['Ctrl+Shift+E', 'view.vault', true],
    ['Ctrl+z', undefined, false],
    ['Ctrl+c', undefined, false],
    ['Ctrl+F11', undefined, false],
    ['Ctrl+Escape', undefined, false],
  ])('%s → %s (default suppressed: %s)', (keys, id, prevented) => {
    expect(matchShortcut(press(keys))).toEqual({ id, preventDefault: prevented });
  });

  it.each([
    ['Meta+s', 'file.save'],
    ['Meta+Shift+S', 'file.saveas'],
    ['Meta+p', 'view.palette'],
    ['Ctrl+Alt+s', 'file.save'],
    ['Alt+F11', 'view.focus'],
    ['Ctrl+S', 'file.save'],
  ])('%s counts as %s (Meta is Ctrl, Alt is not looked at, letters in any case)', (keys, id) => {
    expect(matchShortcut(press(keys)).id).toBe(id);
  });

  // WebKitGTK's presses with an unidentified key: the physical key decides.
  it.each<[string, string, string | undefined]>([
    ['Ctrl+Shift+Unidentified', 'Tab', 'tab.previous'],
    ['Ctrl+Unidentified', 'Tab', 'tab.next'],
    ['Ctrl+Unidentified', 'KeyS', 'file.save'],
    ['Ctrl+Shift+Unidentified', 'KeyS', 'file.saveas'],
    ['Ctrl+Unidentified', 'Comma', 'view.settings'],
    ['Ctrl+Unidentified', 'Backslash', 'view.cycle'],
    ['Unidentified', 'F11', 'view.focus'],
    ['Unidentified', 'Escape', 'view.escape'],
    ['Ctrl+Unidentified', 'Digit1', undefined],
    ['Ctrl+Unidentified', '', undefined],
  ])('%s on %s → %s', (keys, code, id) => {
    expect(matchShortcut({ ...press(keys), code }).id).toBe(id);
  });

  it('an identified key wins over its physical key (other keyboard layouts)', () => {
    // Ctrl+Z on a German layout: the key labelled Z sits where US keyboards have Y.
    expect(matchShortcut({ ...press('Ctrl+z'), code: 'KeyY' }).id).toBeUndefined();
    expect(matchShortcut({ ...press('Ctrl+s'), code: 'KeyO' }).id).toBe('file.save');
  });
});

describe('keymap', () => {
  it('holds exactly the keys of the shortcut table', () => {
    const byKeys = (a: readonly string[], b: readonly string[]) => a[0].localeCompare(b[0]);
    expect(keymap.map((row) => [row.keys, row.id]).sort(byKeys)).toEqual(
      [
        ['Ctrl+,', 'view.settings'],
        ['Ctrl+P', 'view.palette'],
        ['Ctrl+F', 'edit.find'],
        ['F11', 'view.focus'],
        ['Escape', 'view.escape'],
        ['Ctrl+T', 'file.new'],
        ['Ctrl+W', 'file.close'],
        ['Ctrl+Tab', 'tab.next'],
        ['Ctrl+Shift+Tab', 'tab.previous'],
        ['Ctrl+N', 'file.new'],
        ['Ctrl+O', 'file.open'],
        ['Ctrl+S', 'file.save'],
        ['Ctrl+Shift+S', 'file.saveas'],
        ['Ctrl+\\', 'view.cycle'],
        ['Ctrl+B', 'view.sidebar'],
        ['Ctrl+J', 'view.ai'],
        ['Ctrl+K', 'view.outline'],
        ['Ctrl+E', 'view.vault'],
      ].sort(byKeys),
    );
  });

  it('has no two keys that match the same press, so the order they are tried in never decides', () => {
    const shifts = (shift: string) => (shift === 'either' ? ['with', 'without'] : [shift]);
    const presses = keymap.flatMap((row) => shifts(row.shift).map((shift) => `${row.ctrl} ${shift} ${row.key}`));
    expect(new Set(presses).size).toBe(presses.length);
  });

  it.each([
    ['Ctrl+,', 'openSettings'],
    ['Ctrl+p', 'togglePalette'],
    ['Ctrl+f', 'find'],
    ['F11', 'toggleFocus'],
    ['Escape', 'escape'],
    ['Ctrl+t', 'newTab'],
    ['Ctrl+w', 'closeTab'],
    ['Ctrl+Tab', 'nextTab'],
    ['Ctrl+Shift+Tab', 'previousTab'],
    ['Ctrl+n', 'newTab'],
    ['Ctrl+o', 'openFile'],
    ['Ctrl+s', 'save'],
    ['Ctrl+Shift+S', 'saveAs'],
    ['Ctrl+\\', 'cycleViewMode'],
    ['Ctrl+b', 'toggleSidebar'],
    ['Ctrl+j', 'toggleAI'],
    ['Ctrl+k', 'toggleOutline'],
    ['Ctrl+e', 'toggleVault'],
  ])('%s runs %s', (keys, action) => {
    const calls: string[] = [];
    const actions = new Proxy({}, { get: (_t, name) => () => calls.push(String(name)) }) as CommandActions;
    command(matchShortcut(press(keys)).id!).run(actions);
    expect(calls).toEqual([action]);
  });
});
