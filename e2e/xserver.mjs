// Real input for the end-to-end checks: key presses and clicks sent through
// the X server with xdotool, so they reach the program the way a user's do.
// WebKitGTK sees them as GTK key events, which is where it differs from
// Chromium and from WebDriver's own key actions (Ctrl+Shift+Tab, say, arrives
// with `key` "Unidentified").

import { execFileSync } from 'node:child_process';
import { eventually } from './harness.mjs';

export function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim();
}

/** The id of the visible window titled exactly `title`, once there is one; undefined if none shows. */
export async function findWindow(title, timeoutMs = 20_000) {
  return eventually(() => {
    try {
      return xdotool('search', '--onlyvisible', '--name', `^${title}$`).split('\n')[0] || undefined;
    } catch {
      return undefined; // xdotool fails while nothing matches
    }
  }, timeoutMs);
}

/** Whether a visible window titled exactly `title` is on screen now. */
export function windowShown(title) {
  try {
    return xdotool('search', '--onlyvisible', '--name', `^${title}$`) !== '';
  } catch {
    return false;
  }
}

/** The program's window, given the keyboard focus of the X server. */
export async function programWindow() {
  const id = await findWindow('Velloran Pro');
  if (!id) throw new Error('the program’s window did not show');
  xdotool('windowfocus', '--sync', id);
  return {
    id,
    /** Presses a key combination in xdotool's names, e.g. "ctrl+shift+Tab". */
    async press(keys) {
      xdotool('windowfocus', '--sync', id);
      xdotool('key', '--clearmodifiers', keys);
    },
    async type(text) {
      xdotool('windowfocus', '--sync', id);
      xdotool('type', '--delay', '30', text);
    },
    /** A left click at a point of the page, in CSS pixels from its top left corner. */
    async click(x, y) {
      xdotool('mousemove', '--window', id, String(Math.round(x)), String(Math.round(y)), 'click', '1');
    },
  };
}
