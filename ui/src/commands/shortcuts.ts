import { commandTable, type KeyBinding } from './registry';

/** The parts of a key press the keymap looks at. */
export interface KeyPress {
  key: string;
  /** The physical key, looked at only when `key` is unidentified. */
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

type Shift = 'without' | 'with' | 'either';

/** One key of the keymap, read from a command's binding. */
export interface KeyRow {
  /** The command it runs. */
  id: string;
  keys: string;
  /** Lower-cased `key`. */
  key: string;
  ctrl: boolean;
  shift: Shift;
  preventDefault: boolean;
}

function rowOf(id: string, binding: KeyBinding): KeyRow {
  const parts = binding.keys.split('+');
  const key = parts.pop()!.toLowerCase();
  const unknown = parts.filter((part) => part !== 'Ctrl' && part !== 'Shift');
  if (unknown.length > 0 || key === '') throw new Error(`Cannot read the keys ${binding.keys} of ${id}`);
  const shift = parts.includes('Shift') ? 'with' : binding.orShift ? 'either' : 'without';
  return { id, keys: binding.keys, key, ctrl: parts.includes('Ctrl'), shift, preventDefault: !binding.leaveToView };
}

/**
 * Every command's keys. No two rows match the same press (the tests hold the
 * table to that), so the order they are tried in never decides; a press that
 * matches none is left to the web view.
 */
export const keymap: readonly KeyRow[] = commandTable.flatMap((command) =>
  (command.keys ?? []).map((binding) => rowOf(command.id, binding)),
);

export interface ShortcutMatch {
  /** The command to run. */
  id?: string;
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

// Meta counts as Ctrl and Alt is not looked at.
function rowMatches(row: KeyRow, press: KeyPress): boolean {
  if (row.ctrl !== (press.ctrlKey || press.metaKey)) return false;
  if (row.shift === 'with' && !press.shiftKey) return false;
  if (row.shift === 'without' && press.shiftKey) return false;
  return row.key === keyOf(press);
}

/** The command a key press runs, if any, and whether the web view is to see the key too. */
export function matchShortcut(press: KeyPress): ShortcutMatch {
  const row = keymap.find((candidate) => rowMatches(candidate, press));
  return row ? { id: row.id, preventDefault: row.preventDefault } : { preventDefault: false };
}
