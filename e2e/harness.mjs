// Starts the real program under WebKitWebDriver and hands the tests a driver.
// The program is launched through a small wrapper that records its exit
// status, so a test can tell how the process ended after its window closed.

import { spawn } from 'node:child_process';
import {
  mkdtempSync,
  mkdirSync,
  rmSync,
  writeFileSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  realpathSync,
  existsSync,
  chmodSync,
} from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { createRequire } from 'node:module';

const require = createRequire(resolve(import.meta.dirname, '../ui/package.json'));
export const selenium = require('selenium-webdriver');
const { Builder, Capabilities } = selenium;

export const binary = resolve(process.env.VELLORAN_BINARY ?? 'build/host/velloran-pro');

/** The version the program reports, from the one place it is written: the top CMakeLists.txt. */
export const projectVersion = /^project\(\S+ VERSION (\S+)/m.exec(
  readFileSync(resolve(import.meta.dirname, '../CMakeLists.txt'), 'utf8'),
)[1];

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.unref();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

async function waitForDriver(port, deadline) {
  while (Date.now() < deadline) {
    try {
      const answer = await fetch(`http://127.0.0.1:${port}/status`);
      if (answer.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  throw new Error('WebKitWebDriver did not start');
}

/**
 * The id of the program this launch started: the process running our binary
 * with this launch's data folder. WebKitWebDriver starts it through the
 * wrapper, so its id is found rather than known.
 */
function programPid(dataHome, program = binary) {
  const marker = `XDG_DATA_HOME=${dataHome}`;
  const executable = realpathSync(program);
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) !== executable) continue;
      if (readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0').includes(marker)) return Number(entry);
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return undefined;
}

/**
 * Launches the program with `args` in a fresh home and data folder, or in the
 * folder of an earlier launch (`options.dir`) to see what that run kept.
 * A fresh folder counts as past its first run, so no welcome dialog covers
 * the page, unless `options.firstRun`. `options.settings` is the text of a
 * settings.json stored before the program starts. `options.env` adds to (or, with
 * undefined, takes out of) the program's environment. `options.binary` and
 * `options.browserName` drive another WebKitGTK program (the benchmarks' floor).
 * Returns { driver, dir, exitStatus(), kill(), quit() }.
 */
export async function launch(args = [], options = {}) {
  const dir = options.dir ?? mkdtempSync(join(tmpdir(), 'velloran-e2e-'));
  for (const sub of ['home', 'data', 'config', 'cache']) mkdirSync(join(dir, sub), { recursive: true });
  if (!options.dir && !options.firstRun) {
    mkdirSync(join(dir, 'data', 'com.velloran.pro'), { recursive: true });
    writeFileSync(join(dir, 'data', 'com.velloran.pro', 'first-run-done'), '1');
  }
  if (options.settings !== undefined) {
    mkdirSync(join(dir, 'data', 'com.velloran.pro'), { recursive: true });
    writeFileSync(join(dir, 'data', 'com.velloran.pro', 'settings.json'), options.settings);
  }
  const statusFile = join(dir, 'exit-status');
  rmSync(statusFile, { force: true });
  const wrapper = join(dir, 'velloran-pro');
  writeFileSync(
    wrapper,
    `#!/bin/sh\n"${options.binary ?? binary}" "$@"\necho $? > "${statusFile}"\n`,
  );
  chmodSync(wrapper, 0o755);

  // A stand-in for the user's browser: the URL opener's addresses land in a file.
  const openedUrls = join(dir, 'opened-urls');
  const fakeBrowser = join(dir, 'fake-browser.sh');
  writeFileSync(fakeBrowser, `#!/bin/sh\necho "$1" >> "${openedUrls}"\n`);
  chmodSync(fakeBrowser, 0o755);
  mkdirSync(join(dir, 'data', 'applications'), { recursive: true });
  writeFileSync(
    join(dir, 'data', 'applications', 'velloran-e2e-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=E2E Browser\nExec=${fakeBrowser} %u\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n',
  );
  writeFileSync(
    join(dir, 'config', 'mimeapps.list'),
    '[Default Applications]\n' +
      ['http', 'https', 'mailto'].map((s) => `x-scheme-handler/${s}=velloran-e2e-browser.desktop\n`).join(''),
  );

  const port = await freePort();
  const env = {
    ...process.env,
    HOME: join(dir, 'home'),
    XDG_DATA_HOME: join(dir, 'data'),
    XDG_CONFIG_HOME: join(dir, 'config'),
    XDG_CACHE_HOME: join(dir, 'cache'),
    VELLORAN_AUTOMATION: '1',
    ...options.env,
  };
  for (const [name, value] of Object.entries(env)) if (value === undefined) delete env[name];
  const webdriver = spawn('WebKitWebDriver', [`--port=${port}`], { env, cwd: dir, stdio: 'ignore' });
  await waitForDriver(port, Date.now() + 10_000);

  const capabilities = new Capabilities();
  capabilities.set('browserName', options.browserName ?? 'velloran-pro');
  capabilities.set('webkitgtk:browserOptions', { binary: wrapper, args });
  const driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build();

  return {
    driver,
    dir,
    /** Addresses handed to the system's default handler so far. */
    openedUrls() {
      return existsSync(openedUrls) ? readFileSync(openedUrls, 'utf8').split('\n').filter(Boolean) : [];
    },
    /** The program's exit status once it has ended, else undefined. */
    exitStatus() {
      return existsSync(statusFile) ? Number(readFileSync(statusFile, 'utf8').trim()) : undefined;
    },
    async waitForExit(timeoutMs = 10_000) {
      const deadline = Date.now() + timeoutMs;
      while (Date.now() < deadline) {
        const status = this.exitStatus();
        if (status !== undefined) return status;
        await sleep(100);
      }
      return undefined;
    },
    /** The started program's process id (undefined once it has ended). */
    pid() {
      return programPid(env.XDG_DATA_HOME, options.binary ?? binary);
    },
    /** Ends the program at once with SIGKILL, as a crash or a power cut would. */
    kill() {
      const pid = programPid(env.XDG_DATA_HOME);
      if (pid === undefined) throw new Error('the program is not running');
      process.kill(pid, 'SIGKILL');
    },
    async quit() {
      await driver.quit().catch(() => {});
      webdriver.kill();
    },
  };
}

/**
 * Polls `probe` until it returns a truthy value or the time is up. A probe that
 * throws counts as "not yet": the page re-renders while it is polled, so a
 * handle can go stale between finding an element and reading it. If time runs
 * out while the probe still throws, that error is the one reported.
 */
export async function eventually(probe, timeoutMs = 10_000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  let failure;
  while (Date.now() < deadline) {
    try {
      last = await probe();
      failure = undefined;
      if (last) return last;
    } catch (error) {
      failure = error;
    }
    await sleep(100);
  }
  if (failure) throw failure;
  return last;
}

/**
 * Resolves once the host has answered a call the page makes now and the page
 * has drawn two frames since. The host takes the page's messages in order, so
 * whatever the page asked of it before (a navigation, a spelling check) has
 * been decided by then and drawn: what a check that something does not happen
 * waits for, instead of a fixed time. `command` names the call; one the host
 * runs on its task pool also comes after the page's earlier tasks there.
 */
export async function settled(driver, command = 'get_app_version') {
  await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const drawn = () => requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
     window.__velloranHost.invoke(JSON.stringify({ command: arguments[0], args: {} })).then(drawn, drawn);`,
    command,
  );
}
