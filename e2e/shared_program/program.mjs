// One started program for the end-to-end checks that need none of their own
// (no first run, no document on the command line, no crash, no closing): it
// starts when the first of them asks for it and ends with the test run. Each
// group of checks begins on a page loaded anew, which forgets the tabs, panes
// and focus the group before left; what the host keeps (settings, recent
// files, the data folder) stays, so no check may rely on it being untouched.

import { after } from 'node:test';
import { launch, eventually } from '../harness.mjs';
import { findWindow, windowShown, xdotool } from '../xserver.mjs';

let started;

after(async () => {
  if (started) await (await started).quit();
});

/** The shared program, started on first use: `launch`'s { driver, dir, ... }. */
export function sharedProgram() {
  started ??= launch();
  return started;
}

/**
 * Loads the shared program's page anew and resolves once its editor is drawn.
 * A file dialog a failed check left open would take the keys of every later
 * check, so it is closed first.
 */
export async function freshPage() {
  const app = await sharedProgram();
  for (const title of ['Open', 'Save']) {
    for (let attempt = 0; attempt < 5 && windowShown(title); attempt++) {
      const dialog = await findWindow(title, 5_000);
      if (dialog) xdotool('windowfocus', '--sync', dialog);
      xdotool('key', 'Escape');
      await eventually(() => !windowShown(title), 5_000);
    }
  }
  await app.driver.switchTo().defaultContent();
  await app.driver.navigate().refresh();
  const drawn = await eventually(() => app.driver.executeScript('return document.querySelector(".cm-content") !== null'), 60_000);
  if (!drawn) throw new Error('the page did not draw its editor after loading anew');
  return app;
}

/** Opens `path` in the page the way the host hands over a document opened from outside. */
export function openDocument(app, path) {
  return app.driver.executeScript("window.__velloranEvents.dispatch('file://open-external', arguments[0])", path);
}
