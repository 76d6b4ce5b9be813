/**
 * The one channel between the page and the host. Everything the page asks of
 * the host goes through `invoke` (the host's command table), `shell` (dialogs,
 * the URL opener, the close answer, the files to watch) or `listen` (host-to-page
 * events).
 *
 * Failures reject with the plain error text (a string), never an Error.
 */
export interface HostTransport {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  shell(op: ShellOp, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  /** Whether the host holds this event from its start, to send once the page listens. */
  held?(event: string): boolean;
}

export type ShellOp =
  | 'open_dialog'
  | 'save_dialog'
  | 'open_url'
  | 'open_local_file'
  | 'close_answer'
  | 'enable_spell_checking'
  | 'watch_files'
  | 'trash_conflict_copy'
  | 'clipboard_image'
  | 'watch_vault';

export interface DialogFilter {
  name: string;
  extensions: string[];
}

/** What the host read for the page before it started; see startupSettings. */
interface StartupRecord {
  settings?: unknown;
  session?: unknown;
}

/** The host's channels, defined by its script in the top frame only. */
interface HostChannels {
  invoke(message: string): Promise<unknown>;
  shell(message: string): Promise<unknown>;
}

interface HostEvents {
  listen(event: string, handler: (payload: unknown) => void): () => void;
  held?(event: string): boolean;
}

declare global {
  interface Window {
    /** Installed before the page loads by tests (an in-memory host). */
    __velloranTransport?: HostTransport;
    /** Installed by the host's document-start scripts (and the tests' in-memory host). */
    __velloranEvents?: HostEvents;
    __velloranHost?: HostChannels;
    __velloranStartup?: StartupRecord;
  }
}

/** Text of a failure, whether the host sent a string or the page threw an Error. */
export function errorText(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  return String(failure);
}

/**
 * JSON for the host, every text in it as UTF-8 can hold it. A tab can hold
 * half of a surrogate pair (a paste cut in the middle of an emoji);
 * JSON.stringify writes it as a `\udXXX` escape that the host's parser
 * refuses, which failed every journal write and save of that tab. Paired
 * surrogates are written as the characters themselves, so any such escape
 * left in the output is a lone half: it becomes U+FFFD. The scan is one pass
 * over the text the host gets anyway.
 */
export function hostJson(message: object): string {
  const json = JSON.stringify(message);
  if (!json.includes('\\ud')) return json;
  // An even run of backslashes is escaped backslashes typed by the user, not
  // the start of an escape.
  return json.replace(/(\\+)ud[89a-f][0-9a-f]{2}/g, (match, slashes: string) =>
    slashes.length % 2 === 1 ? `${slashes}ufffd` : match,
  );
}

function post(channel: keyof HostChannels, message: object): Promise<unknown> {
  const host = window.__velloranHost;
  if (!host) return Promise.reject(`host channel "${channel}" is not available`);
  // WebKit rejects a call the host answered with an error as an Error whose
  // message is the host's text; callers expect the text itself.
  return host[channel](hostJson(message)).catch((e: unknown) => {
    throw errorText(e);
  });
}

const hostTransport: HostTransport = {
  invoke: (command, args) => post('invoke', { command, args }),
  shell: (op, args) => post('shell', { op, args }),
  listen: async (event, handler) => {
    const events = window.__velloranEvents;
    if (!events) throw 'host events are not available';
    return events.listen(event, handler);
  },
  held: (event) => window.__velloranEvents?.held?.(event) === true,
};

/** The transport in force: the test host when one was installed, else the real host's. */
export function transport(): HostTransport {
  return window.__velloranTransport ?? hostTransport;
}
