import { sameVersion, type DiskStamp, type FileChange, type StampedDocument } from '../host/documentFiles';
import { isDirty, tabTitle, type DocumentTab } from './documentTab';
import { lastSegment } from '../base/paths';
import { lineBreakOf, withLineBreaks } from '../base/lineEndings';

/** What a tab does about an outside change to its file, judged by the settled bytes. */
export type Reaction =
  /** Nothing new: the tab already has this version, or already shows it on the bar. */
  | 'ignore'
  /** The file is back to the version the tab holds (a rewrite of the same bytes): the bar goes. */
  | 'known'
  /** A clean tab takes the text from disk. */
  | 'reload'
  /** A dirty tab keeps the user's text and shows the bar. */
  | 'notice';

/** What a tab does once its file is deleted. */
export function reactionToDeletion(tab: DocumentTab): 'ignore' | 'notice' {
  return tab.missing ? 'ignore' : 'notice';
}

/**
 * What a tab does about the version its file settled on. Sync tools rewrite
 * a file in place, so a notice can catch it half-written; only the bytes read
 * once the file has been quiet are compared with what the tab last read.
 */
export function reactionTo(tab: DocumentTab, settled: DiskStamp): Reaction {
  if (sameVersion(tab.diskStamp, settled)) return tab.missing || tab.diskChange ? 'known' : 'ignore';
  if (tab.diskChange?.kind === 'changed' && sameVersion(tab.diskChange.stamp, settled)) return 'ignore';
  return isDirty(tab) ? 'notice' : 'reload';
}

/** The tab once its file is back to the version it holds: no bar, and not missing. */
export function backToKnown(tab: DocumentTab): DocumentTab {
  const next: DocumentTab = { ...tab };
  delete next.missing;
  delete next.diskChange;
  return next;
}

/** The tab once told of the change: a deleted file leaves it dirty. */
export function noticed(tab: DocumentTab, change: FileChange): DocumentTab {
  if (change.kind === 'deleted') return { ...tab, missing: true, diskChange: { kind: 'deleted' } };
  return { ...tab, diskChange: { kind: 'changed', stamp: change.stamp } };
}

/**
 * The tab holding the text just read from disk, clean. Its editor keeps the
 * line break it was opened with, so the text is taken in that break: a file
 * another program rewrote with other line endings then still reads as lines.
 */
export function reloaded(tab: DocumentTab, read: StampedDocument): DocumentTab {
  const content = withLineBreaks(read.content, lineBreakOf(tab.content));
  const next: DocumentTab = { ...tab, content, savedContent: content, diskStamp: read.stamp };
  delete next.missing;
  delete next.diskChange;
  return next;
}

/**
 * The tab holding `merged`, the user's text with the changes on disk laid in.
 * The version read becomes what the tab knows of its file, and the base of a
 * later merge; the text stays unsaved until the user saves.
 */
export function mergedWith(tab: DocumentTab, read: StampedDocument, merged: string): DocumentTab {
  const next: DocumentTab = { ...tab, content: merged, savedContent: withLineBreaks(read.content, lineBreakOf(tab.content)), diskStamp: read.stamp };
  delete next.missing;
  delete next.diskChange;
  return next;
}

/** "Keep mine": the bar goes and the next save overwrites the version on disk without asking. */
export function keptMine(tab: DocumentTab): DocumentTab {
  const change = tab.diskChange;
  if (!change) return tab;
  const next: DocumentTab = { ...tab };
  delete next.diskChange;
  if (change.kind === 'changed') next.diskStamp = change.stamp;
  return next;
}

/** The bar's message over the editor. */
export function diskChangeMessage(tab: DocumentTab): string {
  const name = tabTitle(tab);
  return tab.diskChange?.kind === 'deleted' ? `${name} was deleted from disk.` : `${name} changed on disk.`;
}

export function reloadedMessage(tab: DocumentTab): string {
  return `Reloaded ${tabTitle(tab)} — changed on disk`;
}

/** Told after conflict markers went into the text. */
export function markedMessage(conflicts: number): string {
  return conflicts === 1 ? '1 conflict marked in the text' : `${conflicts} conflicts marked in the text`;
}

/** Told after a merge that needed no question. */
export function mergedMessage(tab: DocumentTab): string {
  return `Merged the changes on disk into ${tabTitle(tab)}`;
}

/** Asked before a save would overwrite another program's change. */
export function overwriteQuestion(tab: DocumentTab): string {
  return `${tabTitle(tab)} changed on disk since you opened it. Overwrite it?`;
}

/** Told after a save that replaced another program's write of the moment before, kept as `copyPath`. */
export function keptCopyMessage(tab: DocumentTab, copyPath: string): string {
  return `Another program wrote ${tabTitle(tab)} while saving; its version was kept as ${lastSegment(copyPath)}`;
}
