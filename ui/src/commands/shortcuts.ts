/** What a matched shortcut asks the workspace to do. */
export type ShortcutAction =
  | 'settings'
  | 'palette'
  | 'find'
  | 'focus'
  | 'escape'
  | 'newTab'
  | 'closeTab'
  | 'nextTab'
  | 'previousTab'
  | 'open'
  | 'save'
  | 'saveAs'
  | 'cycleView'
  | 'sidebar'
  | 'ai'
  | 'outline'
  | 'vault';

/** The parts of a key press the table looks at. */
export interface KeyPress {
  key: string;
  /** The physical key, looked at only when `key` is unidentified. */
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

type Shift = 'without' | 'with' | 'either';

interface Row {
  keys: string;
  /** Lower-cased `key`; absent for the catch-all rows. */
  key?: string;
  ctrl: boolean;
  shift: Shift;
  /** Absent: the key press is matched and deliberately left alone. */
  action?: ShortcutAction;
}

/** First match decides, so the catch-alls sit right where they stop the search. */
export const shortcutTable: readonly Row[] = [
  { keys: 'Ctrl+,', key: ',', ctrl: true, shift: 'either', action: 'settings' },
  { keys: 'Ctrl+P', key: 'p', ctrl: true, shift: 'without', action: 'palette' },
  { keys: 'Ctrl+F', key: 'f', ctrl: true, shift: 'either', action: 'find' },
  { keys: 'F11', key: 'f11', ctrl: false, shift: 'either', action: 'focus' },
  { keys: 'Escape', key: 'escape', ctrl: false, shift: 'either', action: 'escape' },
  { keys: 'any other key without Ctrl', ctrl: false, shift: 'either' },
  { keys: 'Ctrl+T', key: 't', ctrl: true, shift: 'without', action: 'newTab' },
  { keys: 'Ctrl+W', key: 'w', ctrl: true, shift: 'either', action: 'closeTab' },
  { keys: 'Ctrl+Tab', key: 'tab', ctrl: true, shift: 'without', action: 'nextTab' },
  { keys: 'Ctrl+Shift+Tab', key: 'tab', ctrl: true, shift: 'with', action: 'previousTab' },
  { keys: 'Ctrl+N', key: 'n', ctrl: true, shift: 'either', action: 'newTab' },
  { keys: 'Ctrl+O', key: 'o', ctrl: true, shift: 'either', action: 'open' },
  { keys: 'Ctrl+S', key: 's', ctrl: true, shift: 'without', action: 'save' },
  { keys: 'Ctrl+Shift+S', key: 's', ctrl: true, shift: 'with', action: 'saveAs' },
  { keys: 'Ctrl+\\', key: '\\', ctrl: true, shift: 'either', action: 'cycleView' },
  { keys: 'Ctrl+B', key: 'b', ctrl: true, shift: 'either', action: 'sidebar' },
  { keys: 'Ctrl+J', key: 'j', ctrl: true, shift: 'either', action: 'ai' },
  { keys: 'Ctrl+K', key: 'k', ctrl: true, shift: 'either', action: 'outline' },
  { keys: 'Ctrl+E', key: 'e', ctrl: true, shift: 'either', action: 'vault' },
  { keys: 'any other key with Ctrl', ctrl: true, shift: 'either' },
];

export interface ShortcutMatch {
  action?: ShortcutAction;
  /** Whether the web view's own handling of the key is to be suppressed. */
  preventDefault: boolean;
}

const keysOfCodes: Readonly<Record<string, string>> = { Comma: ',', Backslash: '\\' };

/**
 * The lower-cased key of a press. WebKitGTK delivers some presses with `key`
 * "Unidentified" (Ctrl+Shift+Tab among them: GTK turns Shift+Tab into a key
 * of its own that WebKit does not name), while `code` still names the key.
 */
function keyOf({ key, code = '' }: KeyPress): string {
  if (key !== 'Unidentified' && key !== '') return key.toLowerCase();
  const letterOrDigit = /^(?:Key|Digit)(.)$/.exec(code);
  if (letterOrDigit) return letterOrDigit[1].toLowerCase();
  return keysOfCodes[code] ?? code.toLowerCase();
}

/** The first row of the table the key press matches; Meta counts as Ctrl and Alt is ignored. */
export function matchShortcut(press: KeyPress): ShortcutMatch {
  const ctrl = press.ctrlKey || press.metaKey;
  const key = keyOf(press);
  for (const row of shortcutTable) {
    if (row.ctrl !== ctrl) continue;
    if (row.shift === 'with' && !press.shiftKey) continue;
    if (row.shift === 'without' && press.shiftKey) continue;
    if (row.key !== undefined && row.key !== key) continue;
    return { action: row.action, preventDefault: row.action !== undefined && row.action !== 'escape' };
  }
  return { preventDefault: false };
}
