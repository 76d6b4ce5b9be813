/**
 * An in-memory host installed into the page before it loads. It speaks the
 * same transport as the real host, keeps files, settings and the recent list
 * in memory, answers dialogs from scripted queues and records every call, so
 * tests can drive the page and then look at what it asked of the host.
 */
export interface FakeHostSetup {
  /** Path → text of the files that exist. */
  files?: Record<string, string>;
  /** Folders that exist (for existence checks of the recent list). */
  folders?: string[];
  /** The stored settings value; absent means no settings file. */
  settings?: unknown;
  recent?: string[];
  firstRun?: boolean;
  /** Answers of the open dialog, in order; null means cancelled. When empty, the dialog is cancelled. */
  openDialog?: unknown[];
  /** Answers of the save dialog, in order; null means cancelled. */
  saveDialog?: unknown[];
  /** Command or shell op → error text it fails with, every time. */
  failures?: Record<string, string>;
  /** Command → milliseconds to wait before answering; a list gives one wait per call, the last for the rest. */
  delays?: Record<string, number | number[]>;
  /** Commands that wait to answer until the test calls `release` with their name. */
  held?: string[];
  vaultRoot?: string | null;
}

export interface RecordedCall {
  command: string;
  args: Record<string, unknown>;
}

export interface FakeHostState {
  files: Record<string, string>;
  binaryFiles: Record<string, number[]>;
  folders: string[];
  settings: unknown;
  hasSettings: boolean;
  recent: string[];
  firstRun: boolean;
  openDialog: unknown[];
  saveDialog: unknown[];
  failures: Record<string, string>;
  delays: Record<string, number | number[]>;
  vaultRoot: string | null;
  calls: RecordedCall[];
  /** Commands in the order their answers (or failures) went back. */
  answered: string[];
  shellCalls: { op: string; args: Record<string, unknown> }[];
}

/** Control surface the tests reach with page.evaluate(() => window.__fakeHost...). */
export interface FakeHostControl {
  state: FakeHostState;
  emit(event: string, payload: unknown): void;
  listenerCount(event: string): number;
  /** Lets the calls of a held command answer, now and from then on. */
  release(command: string): void;
}

declare global {
  interface Window {
    __fakeHost: FakeHostControl;
  }
}

/** Runs inside the page (serialised by addInitScript): no closures over test code. */
export function installFakeHost(setup: FakeHostSetup): void {
  const notFound = 'No such file or directory (os error 2)';
  const state: FakeHostState = {
    files: { ...(setup.files ?? {}) },
    binaryFiles: {},
    folders: [...(setup.folders ?? [])],
    settings: setup.settings,
    hasSettings: 'settings' in setup,
    recent: [...(setup.recent ?? [])],
    firstRun: setup.firstRun ?? false,
    openDialog: [...(setup.openDialog ?? [])],
    saveDialog: [...(setup.saveDialog ?? [])],
    failures: { ...(setup.failures ?? {}) },
    delays: { ...(setup.delays ?? {}) },
    vaultRoot: setup.vaultRoot ?? null,
    calls: [],
    answered: [],
    shellCalls: [],
  };
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const held = new Map<string, Promise<void>>();
  const releases = new Map<string, () => void>();
  for (const command of setup.held ?? []) held.set(command, new Promise((r) => releases.set(command, r)));

  const exists = (path: string) => path in state.files || path in state.binaryFiles || state.folders.includes(path);
  const parentExists = (path: string) => {
    const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    if (cut <= 0) return true;
    const parent = path.slice(0, cut);
    return state.folders.includes(parent) || Object.keys(state.files).some((f) => f.startsWith(parent + '/'));
  };
  const addRecent = (path: string) => {
    state.recent = [path, ...state.recent.filter((p) => p !== path)].slice(0, 10);
  };
  const text = (args: Record<string, unknown>, key: string, command: string): string => {
    if (!(key in args)) throw `invalid args \`${key}\` for command \`${command}\`: command ${command} missing required key ${key}`;
    const value = args[key];
    if (typeof value !== 'string') {
      throw `invalid args \`${key}\` for command \`${command}\`: invalid type: ${JSON.stringify(value)}, expected a string`;
    }
    return value;
  };

  const commands: Record<string, (args: Record<string, unknown>) => unknown> = {
    get_app_version: () => '0.1.0',
    read_file_path: (args) => {
      const path = text(args, 'path', 'read_file_path');
      if (state.folders.includes(path)) throw 'Is a directory (os error 21)';
      if (!(path in state.files)) throw notFound;
      addRecent(path);
      return { path, content: state.files[path] };
    },
    save_file_path: (args) => {
      const path = text(args, 'path', 'save_file_path');
      const content = text(args, 'content', 'save_file_path');
      if (!parentExists(path)) throw notFound;
      state.files[path] = content;
      addRecent(path);
      return null;
    },
    save_binary_file: (args) => {
      const path = text(args, 'path', 'save_binary_file');
      const content = args.content;
      if (!Array.isArray(content) || content.some((b) => !Number.isInteger(b) || b < 0 || b > 255)) {
        throw 'invalid args `content` for command `save_binary_file`: invalid value, expected u8';
      }
      if (!parentExists(path)) throw notFound;
      state.binaryFiles[path] = content as number[];
      addRecent(path);
      return null;
    },
    get_recent_files: () => state.recent.filter(exists),
    clear_recent_files: () => {
      state.recent = [];
      return null;
    },
    get_settings: () => (state.hasSettings ? state.settings : {}),
    set_settings: (args) => {
      if (!('settings' in args)) throw 'invalid args `settings` for command `set_settings`: command set_settings missing required key settings';
      state.settings = args.settings;
      state.hasSettings = true;
      return null;
    },
    set_vault_root: (args) => {
      state.vaultRoot = text(args, 'root', 'set_vault_root');
      return null;
    },
    get_vault_root: () => state.vaultRoot,
    list_vault_files: (args) => {
      const root = text(args, 'root', 'list_vault_files');
      const named = (p: string) => p.slice(p.lastIndexOf('/') + 1).toLowerCase();
      return vaultFiles(root)
        .sort((a, b) => (named(a) < named(b) ? -1 : named(a) > named(b) ? 1 : 0))
        .map((p) => ({ path: p, name: p.slice(p.lastIndexOf('/') + 1), isDir: false, size: state.files[p].length }));
    },
    search_vault: (args) => {
      const root = text(args, 'root', 'search_vault');
      const query = text(args, 'query', 'search_vault').toLowerCase();
      if (new TextEncoder().encode(query).length < 2) return [];
      const hits: { path: string; line: number; text: string }[] = [];
      for (const path of vaultFiles(root)) {
        state.files[path].split('\n').forEach((line, i) => {
          if (hits.length < 200 && line.toLowerCase().includes(query)) hits.push({ path, line: i + 1, text: line });
        });
      }
      return hits;
    },
    first_run_check: () => ({ is_first_run: state.firstRun }),
    first_run_complete: () => {
      state.firstRun = false;
      return null;
    },
    open_default_apps_settings: () => null,
  };

  const vaultFiles = (root: string) =>
    Object.keys(state.files).filter((p) => p.startsWith(root + '/') && /\.(md|markdown|mdown|mkd|mkdn)$/i.test(p));

  const answer = async (name: string, run: () => unknown): Promise<unknown> => {
    const planned = state.delays[name];
    const delay = Array.isArray(planned) ? (planned.length > 1 ? planned.shift() : planned[0]) : planned;
    if (delay) await new Promise((r) => setTimeout(r, delay));
    await held.get(name);
    state.answered.push(name);
    if (name in state.failures) throw state.failures[name];
    return run();
  };

  window.__velloranTransport = {
    invoke(command, args) {
      state.calls.push({ command, args: JSON.parse(JSON.stringify(args)) });
      const handler = commands[command];
      if (!handler) return Promise.reject(`Command ${command} not found`);
      return answer(command, () => handler(args));
    },
    shell(op, args) {
      state.shellCalls.push({ op, args: JSON.parse(JSON.stringify(args)) });
      return answer(op, () => {
        if (op === 'open_dialog') return state.openDialog.length ? state.openDialog.shift() : null;
        if (op === 'save_dialog') return state.saveDialog.length ? state.saveDialog.shift() : null;
        return null;
      });
    },
    async listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return () => void set.delete(handler);
    },
  };

  window.__fakeHost = {
    state,
    emit(event, payload) {
      for (const handler of listeners.get(event) ?? []) handler(payload);
    },
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    release: (command) => releases.get(command)?.(),
  };
}
