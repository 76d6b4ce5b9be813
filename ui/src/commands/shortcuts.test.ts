import { describe, expect, it } from 'vitest';
import { matchShortcut, type KeyPress, type ShortcutAction } from './shortcuts';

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
  it.each<[string, ShortcutAction | undefined, boolean]>([
    ['Ctrl+,', 'settings', true],
    ['Ctrl+p', 'palette', true],
    ['Ctrl+Shift+P', undefined, false],
    ['Ctrl+f', 'find', true],
    ['Ctrl+Shift+F', 'find', true],
    ['F11', 'focus', true],
    ['Shift+F11', 'focus', true],
    ['Escape', 'escape', false],
    ['a', undefined, false],
    ['Enter', undefined, false],
    ['Shift+S', undefined, false],
    ['Ctrl+t', 'newTab', true],
    ['Ctrl+Shift+T', undefined, false],
    ['Ctrl+w', 'closeTab', true],
    ['Ctrl+Shift+W', 'closeTab', true],
    ['Ctrl+Tab', 'nextTab', true],
    ['Ctrl+Shift+Tab', 'previousTab', true],
    ['Ctrl+n', 'newTab', true],
    ['Ctrl+Shift+N', 'newTab', true],
    ['Ctrl+o', 'open', true],
    ['Ctrl+Shift+O', 'open', true],
    ['Ctrl+s', 'save', true],
    ['Ctrl+Shift+S', 'saveAs', true],
    ['Ctrl+\\', 'cycleView', true],
    ['Ctrl+b', 'sidebar', true],
    ['Ctrl+j', 'ai', true],
    ['Ctrl+k', 'outline', true],
    ['Ctrl+e', 'vault', true],
    ['Ctrl+Shift+E', 'vault', true],
    ['Ctrl+z', undefined, false],
    ['Ctrl+c', undefined, false],
    ['Ctrl+F11', undefined, false],
    ['Ctrl+Escape', undefined, false],
  ])('%s → %s (default suppressed: %s)', (keys, action, prevented) => {
    expect(matchShortcut(press(keys))).toEqual({ action, preventDefault: prevented });
  });

  it.each([
    ['Meta+s', 'save'],
    ['Meta+Shift+S', 'saveAs'],
    ['Meta+p', 'palette'],
    ['Ctrl+Alt+s', 'save'],
    ['Alt+F11', 'focus'],
    ['Ctrl+S', 'save'],
  ])('%s counts as %s (Meta is Ctrl, Alt is not looked at, letters in any case)', (keys, action) => {
    expect(matchShortcut(press(keys)).action).toBe(action);
  });

  // WebKitGTK's presses with an unidentified key: the physical key decides.
  it.each<[string, string, ShortcutAction | undefined]>([
    ['Ctrl+Shift+Unidentified', 'Tab', 'previousTab'],
    ['Ctrl+Unidentified', 'Tab', 'nextTab'],
    ['Ctrl+Unidentified', 'KeyS', 'save'],
    ['Ctrl+Shift+Unidentified', 'KeyS', 'saveAs'],
    ['Ctrl+Unidentified', 'Comma', 'settings'],
    ['Ctrl+Unidentified', 'Backslash', 'cycleView'],
    ['Unidentified', 'F11', 'focus'],
    ['Unidentified', 'Escape', 'escape'],
    ['Ctrl+Unidentified', 'Digit1', undefined],
    ['Ctrl+Unidentified', '', undefined],
  ])('%s on %s → %s', (keys, code, action) => {
    expect(matchShortcut({ ...press(keys), code }).action).toBe(action);
  });

  it('an identified key wins over its physical key (other keyboard layouts)', () => {
    // Ctrl+Z on a German layout: the key labelled Z sits where US keyboards have Y.
    expect(matchShortcut({ ...press('Ctrl+z'), code: 'KeyY' }).action).toBeUndefined();
    expect(matchShortcut({ ...press('Ctrl+s'), code: 'KeyO' }).action).toBe('save');
  });
});
