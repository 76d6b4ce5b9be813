/**
 * An in-memory host installed into the page before it loads. It speaks the
 * same transport as the real host, keeps files, settings and the recent list
 * in memory, answers dialogs from scripted queues and records every call, so
 * tests can drive the page and then look at what it asked of the host.
 */
export interface FakeHostSetup {
  /** Path → text of the files that exist. */
  files?: Record<string, string>;
  /**
   * Path → base64 bytes of pictures on disk, served like the host's picture
   * route (`/local-image?path=`): 404 for any other path.
   */
  images?: Record<string, string>;
  /** Folders that exist (for existence checks of the recent list). */
  folders?: string[];
  /**
   * The stored settings value; absent means no settings file. Like the host,
   * the fake hands it to the page before the page starts (null when
   * `failures` names get_settings: a file the host could not read).
   */
  settings?: unknown;
  recent?: string[];
  firstRun?: boolean;
  /** Answers of the open dialog, in order; null means cancelled. When empty, the dialog is cancelled. */
  openDialog?: unknown[];
  /** Answers of the save dialog, in order; null means cancelled. */
  saveDialog?: unknown[];
  /** The picture on the system clipboard as base64 PNG, which `clipboard_image` answers; none when absent. */
  clipboardImage?: string;
  /** Command or shell op → error text it fails with, every time. */
  failures?: Record<string, string>;
  /** Command → milliseconds to wait before answering; a list gives one wait per call, the last for the rest. */
  delays?: Record<string, number | number[]>;
  /** Commands that wait to answer until the test calls `release` with their name. */
  held?: string[];
  /**
   * A document named on the command line: like the host, the fake tells the
   * page before it starts that it holds "file://open-external" and sends it
   * once the page listens.
   */
  startupDocument?: string;
  /** The last session's record, handed to the page before it starts as the host does. */
  session?: unknown;
  vaultRoot?: string | null;
  /** Path → modification time (ms) the vault listing gives; 0 for the others. */
  modified?: Record<string, number>;
  /** What runs that ended without cleaning up left behind, answered by `recover_documents`. */
  recovery?: { documents?: FakeRecoveredDocument[]; unreadable?: string[]; journaling?: boolean };
  /** What `get_app_version` answers; `openApp` gives the program's own version. */
  appVersion?: string;
  /**
   * Path → text another program writes there in the moment between the next
   * checked save's look and its rename: the host keeps it as a conflict copy.
   */
  racedSaves?: Record<string, string>;
  /** Path → the file's kept versions, oldest first (`time` in ms since the epoch). */
  history?: Record<string, { time: number; content: string }[]>;
}

/** A recovered document; its stamps are made from the files as they are. */
export interface FakeRecoveredDocument {
  key: string;
  path?: string;
  content: string;
  /** The file's text when the tab last read it; by default what is on disk now (unchanged since). */
  readAs?: string;
}

export interface RecordedCall {
  command: string;
  args: Record<string, unknown>;
  /** Position among all calls and shell operations. */
  at: number;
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
  shellCalls: { op: string; args: Record<string, unknown>; at: number }[];
  /** Conflict copies moved to the trash. */
  trashed: string[];
  /** The journal of unsaved text, by key. */
  journal: Record<string, { path: string | null; content: string; stamp: unknown }>;
  /** The files the page last asked to have watched. */
  watched: { path: string; stamp: unknown }[];
  /** Path → kept versions, oldest first, as the host's file history keeps them. */
  history: Record<string, { id: string; time: number; content: string }[]>;
}

/** Control surface the tests reach with page.evaluate(() => window.__fakeHost...). */
export interface FakeHostControl {
  state: FakeHostState;
  emit(event: string, payload: unknown): void;
  listenerCount(event: string): number;
  /** Another program writes the file; a watched one is reported as the host would. */
  changeFile(path: string, text: string): void;
  /** Another program deletes the file. */
  deleteFile(path: string): void;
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
    trashed: [],
    journal: {},
    watched: [],
    history: Object.fromEntries(
      Object.entries(setup.history ?? {}).map(([path, versions]) => [
        path,
        versions.map((v, i) => ({ id: `kept-${i}`, time: v.time, content: v.content })),
      ]),
    ),
  };
  let order = 0;
  const journalSeq: Record<string, number> = {};
  const racedSaves: Record<string, string> = { ...(setup.racedSaves ?? {}) };
  // A stamp as the host makes one: equal for equal bytes.
  const stampOf = (text: string) => {
    let hash = 5381;
    for (let i = 0; i < text.length; i++) hash = (hash * 33 + text.charCodeAt(i)) >>> 0;
    return { size: String(text.length), hash: hash.toString(16).padStart(16, '0') };
  };
  const sameBytes = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);
  const recovery = {
    journaling: setup.recovery?.journaling ?? true,
    unreadable: [...(setup.recovery?.unreadable ?? [])],
    documents: (setup.recovery?.documents ?? []).map((doc) => {
      if (doc.path === undefined) return { key: doc.key, path: null, content: doc.content, stamp: null, file: null, disk: null };
      const onDisk = doc.path in state.files ? state.files[doc.path] : undefined;
      const readAs = doc.readAs ?? onDisk ?? '';
      return {
        key: doc.key,
        path: doc.path,
        content: doc.content,
        stamp: stampOf(readAs),
        file: onDisk === undefined ? 'missing' : readAs === onDisk ? 'same' : 'changed',
        disk: onDisk === undefined ? null : { content: onDisk, stamp: stampOf(onDisk) },
      };
    }),
  };
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const held = new Map<string, Promise<void>>();
  const releases = new Map<string, () => void>();
  for (const command of setup.held ?? []) held.set(command, new Promise((r) => releases.set(command, r)));
  const heldEvents = new Map<string, unknown>();
  if (setup.startupDocument !== undefined) heldEvents.set('file://open-external', setup.startupDocument);

  // The start-up record, as the host's document-start script defines it.
  const startupSettings = 'get_settings' in state.failures ? null : state.hasSettings ? state.settings : {};
  Object.defineProperty(window, '__velloranStartup', {
    value: Object.freeze({
      settings: JSON.parse(JSON.stringify(startupSettings ?? null)),
      session: JSON.parse(JSON.stringify(setup.session ?? null)),
    }),
  });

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

  const imageFolderOf = (args: Record<string, unknown>, command: string): string => {
    const document = text(args, 'document', command);
    const folder = text(args, 'folder', command);
    if (!document.startsWith('/')) throw 'the document has not been saved';
    if (folder.startsWith('/')) return folder;
    const home = document.slice(0, document.lastIndexOf('/'));
    return folder === '' ? home : `${home}/${folder}`;
  };
  const keepImage = (folder: string, name: string, bytes: number[]) => {
    const dot = name.lastIndexOf('.') > 0 ? name.lastIndexOf('.') : name.length;
    for (let n = 0; ; n++) {
      const candidate = n === 0 ? name : `${name.slice(0, dot)}-${n}${name.slice(dot)}`;
      const path = `${folder}/${candidate}`;
      if (path in state.binaryFiles) continue;
      state.binaryFiles[path] = bytes;
      return { name: candidate, path };
    }
  };

  const commands: Record<string, (args: Record<string, unknown>) => unknown> = {
    get_app_version: () => setup.appVersion,
    local_path_kind: (args) => {
      const path = text(args, 'path', 'local_path_kind');
      if (state.folders.includes(path)) return 'folder';
      return path in state.files || path in (setup.images ?? {}) ? 'file' : 'missing';
    },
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
    // Pictures land in binaryFiles under the first free numbered name, as the host keeps them.
    save_image: (args) => {
      const folder = imageFolderOf(args, 'save_image');
      const name = text(args, 'name', 'save_image');
      const bytes = Array.from(atob(text(args, 'data', 'save_image')), (c) => c.charCodeAt(0));
      return keepImage(folder, name, bytes);
    },
    copy_image: (args) => {
      const folder = imageFolderOf(args, 'copy_image');
      const source = text(args, 'source', 'copy_image');
      const image = setup.images?.[source];
      if (image === undefined) throw `Not found: ${source}`;
      const bytes = Array.from(atob(image), (c) => c.charCodeAt(0));
      return keepImage(folder, source.slice(source.lastIndexOf('/') + 1), bytes);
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
        .map((p) => ({
          path: p,
          name: p.slice(p.lastIndexOf('/') + 1),
          isDir: false,
          size: state.files[p].length,
          modified: setup.modified?.[p] ?? 0,
        }));
    },
    // Two entries a line, so a listing of a few files comes in several batches.
    list_vault_batches: (args) => {
      const entries = (commands.list_vault_files(args) as unknown[]).map((entry) => JSON.stringify(entry));
      let text = '';
      for (let i = 0; i < entries.length; i += 2) text += `[${entries.slice(i, i + 2).join(',')}]\n`;
      return text;
    },
    create_note: (args) => {
      const path = text(args, 'path', 'create_note');
      if (path in state.files) return false;
      state.files[path] = '';
      return true;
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
    read_document: (args) => {
      const recent = [...state.recent];
      const opened = commands.read_file_path(args) as { path: string; content: string };
      if (args.recent === false) state.recent = recent;
      return { ...opened, stamp: stampOf(opened.content) };
    },
    save_document: (args) => {
      const path = text(args, 'path', 'save_document');
      if (args.expected && path in state.files && !sameBytes(args.expected, stampOf(state.files[path]))) {
        return { conflict: true };
      }
      const previous = typeof args.previous === 'string' ? args.previous : undefined;
      if (previous !== undefined && previous !== path && state.history[previous]) {
        state.history[path] = [...state.history[previous], ...(state.history[path] ?? [])].sort((a, b) => a.time - b.time);
      }
      const replaced = state.files[path];
      if (replaced !== undefined && replaced !== args.content) keepVersion(path, replaced);
      const raced = racedSaves[path];
      if (args.expected && raced !== undefined) {
        delete racedSaves[path];
        const slash = path.lastIndexOf('/');
        const name = path.slice(slash + 1);
        const dot = name.lastIndexOf('.');
        const [stem, extension] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
        const copy = `${path.slice(0, slash + 1)}${stem} (conflict 2024-05-01 093005)${extension}`;
        commands.save_file_path(args);
        state.files[copy] = raced;
        return { stamp: stampOf(state.files[path]), conflictCopy: copy };
      }
      commands.save_file_path(args);
      return { stamp: stampOf(state.files[path]) };
    },
    journal_write: (args) => {
      const key = text(args, 'key', 'journal_write');
      const seq = args.seq as number;
      if (seq <= (journalSeq[key] ?? 0)) return null;
      journalSeq[key] = seq;
      state.journal[key] = { path: (args.path as string | null) ?? null, content: text(args, 'content', 'journal_write'), stamp: args.stamp ?? null };
      return null;
    },
    journal_remove: (args) => {
      const key = text(args, 'key', 'journal_remove');
      const seq = args.seq as number;
      if (seq <= (journalSeq[key] ?? 0)) return null;
      journalSeq[key] = seq;
      delete state.journal[key];
      return null;
    },
    history_list: (args) => {
      const path = text(args, 'path', 'history_list');
      return [...(state.history[path] ?? [])]
        .reverse()
        .map((v) => ({ id: v.id, time: v.time, size: new TextEncoder().encode(v.content).length }));
    },
    history_read: (args) => {
      const path = text(args, 'path', 'history_read');
      const id = text(args, 'id', 'history_read');
      const version = (state.history[path] ?? []).find((v) => v.id === id);
      if (!version) throw 'This version is no longer in the file history';
      return { content: version.content };
    },
    history_snapshot: (args) => {
      const path = text(args, 'path', 'history_snapshot');
      return { kept: keepVersion(path, text(args, 'content', 'history_snapshot')) };
    },
    recover_documents: () => {
      const answer = JSON.parse(JSON.stringify(recovery));
      recovery.documents = [];
      recovery.unreadable = [];
      return answer;
    },
  };

  const keepVersion = (path: string, content: string): boolean => {
    const versions = (state.history[path] ??= []);
    if (versions.length > 0 && versions[versions.length - 1].content === content) return false;
    const kept = versions.filter((v) => v.content !== content);
    kept.push({ id: `kept-${historyIds++}`, time: Date.now(), content });
    state.history[path] = kept;
    return true;
  };
  let historyIds = 1000;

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
      state.calls.push({ command, args: JSON.parse(JSON.stringify(args)), at: order++ });
      const handler = commands[command];
      if (!handler) return Promise.reject(`Command ${command} not found`);
      return answer(command, () => handler(args));
    },
    shell(op, args) {
      state.shellCalls.push({ op, args: JSON.parse(JSON.stringify(args)), at: order++ });
      return answer(op, () => {
        if (op === 'open_dialog') return state.openDialog.length ? state.openDialog.shift() : null;
        if (op === 'save_dialog') return state.saveDialog.length ? state.saveDialog.shift() : null;
        if (op === 'clipboard_image') return setup.clipboardImage ?? null;
        if (op === 'watch_files') state.watched = JSON.parse(JSON.stringify(args.files));
        if (op === 'trash_conflict_copy') {
          const path = String(args.path);
          if (!(path in state.files)) throw `Not found: ${path}`;
          delete state.files[path];
          state.trashed.push(path);
        }
        if (op === 'open_local_file') {
          const path = String(args.path);
          if (!(path in state.files) && !(path in (setup.images ?? {})) && !state.folders.includes(path)) {
            throw `Not found: ${path}`;
          }
        }
        return null;
      });
    },
    async listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      if (heldEvents.has(event)) {
        const payload = heldEvents.get(event);
        heldEvents.delete(event);
        setTimeout(() => emit(event, payload));
      }
      return () => void set.delete(handler);
    },
    held: (event) => heldEvents.has(event),
  };

  const emit = (event: string, payload: unknown) => {
    for (const handler of listeners.get(event) ?? []) handler(payload);
  };
  // Like the host's monitors: a moment later, and only for watched files.
  const reportChange = (path: string, payload: unknown) => {
    if (state.watched.some((w) => w.path === path)) setTimeout(() => emit('file://changed', payload), 0);
  };
  window.__fakeHost = {
    state,
    emit,
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    changeFile(path, text) {
      state.files[path] = text;
      reportChange(path, { path, kind: 'changed', stamp: stampOf(text) });
    },
    deleteFile(path) {
      delete state.files[path];
      reportChange(path, { path, kind: 'deleted', stamp: null });
    },
    release: (command) => releases.get(command)?.(),
  };
}
