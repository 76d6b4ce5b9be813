import { invoke, pickMarkdownSavePath } from './hostClient';
import { transport } from './transport';

/**
 * One version of a file on disk, as the host saw it when it read or wrote it.
 * Opaque to the page (handed back to the host as it came) except that two
 * stamps with the same size and hash describe the same bytes.
 */
export interface DiskStamp {
  size: string;
  hash: string;
  [field: string]: string;
}

export function sameVersion(a: DiskStamp | undefined, b: DiskStamp | undefined): boolean {
  return a !== undefined && b !== undefined && a.size === b.size && a.hash === b.hash;
}

/** A document as read, with the version of the file it came from. */
export interface StampedDocument {
  path: string;
  content: string;
  stamp: DiskStamp;
}

/**
 * Reads a document and puts its path at the front of the recent list, unless
 * `recent` is false (taking in another program's change).
 */
export function readDocument(path: string, recent = true): Promise<StampedDocument> {
  return invoke<StampedDocument>('read_document', recent ? { path } : { path, recent });
}

/**
 * A save's answer: the version written, or that the file is no longer
 * `expected` and nothing was written. `conflictCopy` names where another
 * program's version went that was written in the moment before the save
 * replaced it (the text saved is the user's all the same).
 */
export type SaveAnswer = { stamp: DiskStamp | null; conflictCopy?: string; conflict?: undefined } | { conflict: true };

/**
 * Writes a document. With `expected`, a file that now holds other bytes than
 * that version is left alone and the answer says so; a file that is gone is
 * written again. `previous`, the path the document was saved under before,
 * hands that file's history on to `path`. Rejects with the host's error text.
 */
export function saveDocument(path: string, content: string, expected?: DiskStamp, previous?: string): Promise<SaveAnswer> {
  const args: Record<string, unknown> = { path, content };
  if (expected) args.expected = expected;
  if (previous !== undefined && previous !== path) args.previous = previous;
  return invoke<SaveAnswer>('save_document', args);
}

/** The answers to a save that would overwrite another program's change. */
export type OverwriteAnswer = 'overwrite' | 'merge' | 'cancel';

/**
 * Saves over the version the tab knows. When another program changed the file
 * since, asks first: cancelling saves nothing (undefined), and "merge" saves
 * nothing either but says the user wants the two versions merged.
 */
export async function saveChecked(
  path: string,
  content: string,
  expected: DiskStamp | undefined,
  ask: () => Promise<OverwriteAnswer>,
): Promise<{ stamp: DiskStamp | undefined; conflictCopy?: string } | 'merge' | undefined> {
  const answer = await saveDocument(path, content, expected);
  if (!answer.conflict) return { stamp: answer.stamp ?? undefined, conflictCopy: answer.conflictCopy };
  const choice = await ask();
  if (choice !== 'overwrite') return choice === 'merge' ? 'merge' : undefined;
  const forced = await saveDocument(path, content);
  return { stamp: forced.conflict ? undefined : forced.stamp ?? undefined };
}

/** Save dialog, then write; undefined when cancelled. */
export async function saveDocumentAs(
  content: string,
  currentPath?: string,
): Promise<{ path: string; stamp: DiskStamp | undefined } | undefined> {
  const path = await pickMarkdownSavePath(currentPath);
  if (path === undefined) return undefined;
  const answer = await saveDocument(path, content, undefined, currentPath);
  return { path, stamp: answer.conflict ? undefined : answer.stamp ?? undefined };
}

export interface WatchedFile {
  path: string;
  stamp?: DiskStamp;
}

/** The files of the open tabs and the version of each the page knows; replaces the set watched before. */
export async function watchFiles(files: WatchedFile[]): Promise<void> {
  await transport().shell('watch_files', { files: files.map((f) => ({ path: f.path, stamp: f.stamp ?? null })) });
}

/** What another program did to a watched file. */
export type FileChange = { path: string; kind: 'changed'; stamp: DiskStamp } | { path: string; kind: 'deleted' };

/** Subscribes to outside changes of watched files; the program's own saves are never among them. */
export function onFileChanged(handler: (change: FileChange) => void): Promise<() => void> {
  return transport().listen('file://changed', (payload) => {
    const change = payload as Partial<{ path: unknown; kind: unknown; stamp: DiskStamp | null }> | null;
    if (!change || typeof change.path !== 'string') return;
    if (change.kind === 'deleted') handler({ path: change.path, kind: 'deleted' });
    else if (change.kind === 'changed' && change.stamp) handler({ path: change.path, kind: 'changed', stamp: change.stamp });
  });
}
