import { errorText, transport, type DialogFilter } from './transport';

/** Outcome of an export save dialog: cancelled ({}), a path, or an error for the user. */
export type SaveOutcome = { path?: undefined; error?: undefined } | { path: string } | { error: string };

const markdownFilters: DialogFilter[] = [
  { name: 'Markdown', extensions: ['md', 'markdown', 'mdown', 'mkd', 'mkdn'] },
  { name: 'All Files', extensions: ['*'] },
];

/** Sends one host command; rejects with the host's error text. */
export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return transport().invoke(command, args) as Promise<T>;
}

/** The open dialog for one document; its path, or undefined when cancelled. */
export async function pickMarkdownFile(): Promise<string | undefined> {
  const picked = await transport().shell('open_dialog', {
    multiple: false,
    directory: false,
    filters: markdownFilters,
  });
  return typeof picked === 'string' ? picked : undefined;
}

/** Folder picker for the vault: one folder or nothing. */
export async function pickFolder(): Promise<string | undefined> {
  const picked = await transport().shell('open_dialog', { multiple: false, directory: true, filters: [] });
  return typeof picked === 'string' ? picked : undefined;
}

export async function saveFile(path: string, content: string): Promise<void> {
  await invoke('save_file_path', { path, content });
}

/** The save dialog for a document; the chosen path, or undefined when cancelled. */
export async function pickMarkdownSavePath(currentPath?: string): Promise<string | undefined> {
  const picked = await transport().shell('save_dialog', {
    defaultPath: currentPath ?? 'untitled.md',
    filters: [{ name: 'Markdown', extensions: ['md'] }],
  });
  return dialogPath(picked);
}

export function getRecentFiles(): Promise<string[]> {
  return invoke<string[]>('get_recent_files');
}

export async function clearRecentFiles(): Promise<void> {
  await invoke('clear_recent_files');
}

/**
 * Makes the program the desktop's default app for Markdown files. Resolves
 * only once the desktop names it as the default; rejects with the reason.
 */
export async function setDefaultApp(): Promise<void> {
  await invoke('open_default_apps_settings');
}

/** Records that the welcome has been dealt with, so it does not come back. */
export async function completeFirstRun(): Promise<void> {
  await invoke('first_run_complete');
}

/**
 * The stored settings as the host read them before the page started, there
 * from the page's first line on; null when it had none it could read (or
 * when no host is there to give them).
 */
export function startupSettings(): unknown {
  return window.__velloranStartup?.settings ?? null;
}

/**
 * The tabs of the window the user last closed, as the host stored them; null
 * when there are none (or no host to keep them).
 */
export function startupSession(): unknown {
  return window.__velloranStartup?.session ?? null;
}

export async function setSettings(settings: unknown): Promise<void> {
  await invoke('set_settings', { settings });
}

/** Only web and mail addresses ever leave the application. */
export function isExternalLink(url: string): boolean {
  return url.startsWith('http://') || url.startsWith('https://') || url.startsWith('mailto:');
}

export async function openExternalLink(url: string): Promise<void> {
  if (!isExternalLink(url)) return;
  await transport().shell('open_url', { url });
}

/** Moves a conflict copy to the desktop's trash; the host refuses any other file. Rejects with its error text. */
export async function trashConflictCopy(path: string): Promise<void> {
  await transport().shell('trash_conflict_copy', { path });
}

/** What a document's link points at on disk, links followed. */
export type LocalPathKind = 'file' | 'folder' | 'other' | 'missing';

export function localPathKind(path: string): Promise<LocalPathKind> {
  return invoke<LocalPathKind>('local_path_kind', { path });
}

/** Hands a linked file or folder to the system's default program; rejects with "Not found: PATH" when nothing is there. */
export async function openLocalFile(path: string): Promise<void> {
  await transport().shell('open_local_file', { path });
}

/** A picture kept in a document's image folder: its name there (numbered when taken) and its absolute path. */
export interface SavedImage {
  name: string;
  path: string;
}

/**
 * Saves picture bytes (base64) as `name` in the image folder `folder` of the
 * document at `documentPath`; never replaces a file, numbering the name
 * instead. Rejects with the host's reason.
 */
export function saveImage(documentPath: string, folder: string, name: string, base64: string): Promise<SavedImage> {
  return invoke<SavedImage>('save_image', { document: documentPath, folder, name, data: base64 });
}

/** As saveImage, with the picture file at `source` copied under its own name; the host refuses anything but a picture. */
export function copyImage(documentPath: string, folder: string, source: string): Promise<SavedImage> {
  return invoke<SavedImage>('copy_image', { document: documentPath, folder, source });
}

/**
 * The picture on the system clipboard as base64 PNG, null when it holds
 * none. WebKitGTK's paste event carries no picture data, so the host reads it.
 */
export async function readClipboardImage(): Promise<string | null> {
  const answer = await transport().shell('clipboard_image', {});
  return typeof answer === 'string' && answer !== '' ? answer : null;
}

/** Replaces a final ".md" (any case) with the given extension, dot included. */
export function withExtension(name: string, dotExtension: string): string {
  return /\.md$/i.test(name) ? name.slice(0, -3) + dotExtension : name;
}

async function askSavePath(defaultPath: string, filter: DialogFilter): Promise<SaveOutcome & { picked?: string }> {
  let answer: unknown;
  try {
    answer = await transport().shell('save_dialog', { defaultPath, filters: [filter] });
  } catch (e) {
    return { error: 'saveDialog failed: ' + errorText(e) };
  }
  if (answer === null || answer === undefined) return {};
  const path = dialogPath(answer);
  if (path === undefined) return { error: 'Unexpected save dialog response: ' + JSON.stringify(answer) };
  return { path };
}

export async function saveHtmlFile(html: string, suggestedName: string): Promise<SaveOutcome> {
  const outcome = await askSavePath(withExtension(suggestedName, '.html'), { name: 'HTML', extensions: ['html'] });
  if (!('path' in outcome) || outcome.path === undefined) return outcome;
  try {
    await saveFile(outcome.path, html);
  } catch (e) {
    return { error: 'save_file_path failed: ' + errorText(e) };
  }
  return { path: outcome.path };
}

export function pickSavePath(suggestedName: string, extension: string, filterName: string): Promise<SaveOutcome> {
  return askSavePath(withExtension(suggestedName, '.' + extension), { name: filterName, extensions: [extension] });
}

export async function saveBinaryFile(path: string, bytes: Uint8Array): Promise<void> {
  await invoke('save_binary_file', { path, content: Array.from(bytes) });
}

/**
 * Has the web view load its dictionaries, which only then underlines
 * misspellings in text marked for spell checking. Asked once the setting is
 * on, so nobody who keeps it off pays for the loading.
 */
export async function enableSpellChecking(): Promise<void> {
  await transport().shell('enable_spell_checking', {});
}

const openExternalEvent = 'file://open-external';
const openTextEvent = 'file://open-text';

/**
 * Subscribes to documents the system asked the program to open (its command
 * line, a later start's, the file manager), in the order to open them;
 * returns the unsubscribe.
 */
export function onOpenExternal(handler: (paths: string[]) => void): Promise<() => void> {
  return transport().listen(openExternalEvent, (payload) => {
    const paths = typeof payload === 'string' ? [payload] : Array.isArray(payload) ? payload : [];
    const named = paths.filter((path): path is string => typeof path === 'string');
    if (named.length > 0) handler(named);
  });
}

/** Subscribes to text the program was given to open untitled (its standard input); returns the unsubscribe. */
export function onOpenText(handler: (text: string) => void): Promise<() => void> {
  return transport().listen(openTextEvent, (payload) => {
    const text = (payload as { text?: unknown } | null)?.text;
    if (typeof text === 'string') handler(text);
  });
}

/** Whether the host was started with a document or a text it sends as soon as the page listens. */
export function startupDocumentHeld(): boolean {
  const host = transport();
  return host.held?.(openExternalEvent) === true || host.held?.(openTextEvent) === true;
}

/** Subscribes to the window's close request; the answer goes back with `answerClose`. */
export function onCloseRequested(handler: () => void): Promise<() => void> {
  return transport().listen('window://close-requested', () => handler());
}

/** With an agreed close, `session` is what the next start opens again. */
export async function answerClose(close: boolean, session?: unknown): Promise<void> {
  await transport().shell('close_answer', close && session !== undefined ? { close, session } : { close });
}

function dialogPath(answer: unknown): string | undefined {
  if (typeof answer === 'string') return answer;
  if (answer && typeof answer === 'object' && typeof (answer as { path?: unknown }).path === 'string') {
    return (answer as { path: string }).path;
  }
  return undefined;
}
