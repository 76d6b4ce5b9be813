import type { FileVersion } from '../host/fileHistory';
import { isDirty, tabTitle, type DocumentTab } from './documentTab';

/**
 * How often the unsaved text of a document being edited is kept as a version.
 * A timer, not the keystrokes, decides: typing costs nothing extra, and a
 * long session still leaves a trail to go back along.
 */
export const snapshotIntervalMs = 5 * 60 * 1000;

/** What the history command says for a document that was never saved. */
export const noHistoryText = 'This document has no file history: it has not been saved to a file yet';

/** The texts a snapshot tick sends: titled tabs with unsaved text that changed since their last snapshot. */
export function snapshotsDue(
  tabs: readonly DocumentTab[],
  lastSent: ReadonlyMap<string, string>,
): { id: string; path: string; content: string }[] {
  return tabs
    .filter((tab) => tab.filePath !== undefined && isDirty(tab) && lastSent.get(tab.id) !== tab.content)
    .map((tab) => ({ id: tab.id, path: tab.filePath!, content: tab.content }));
}

const units = ['bytes', 'KB', 'MB', 'GB'] as const;

/** A size as people read it: "812 bytes", "1.4 KB", "12 MB". */
export function sizeText(bytes: number): string {
  if (bytes === 1) return '1 byte';
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  if (unit === 0) return `${bytes} bytes`;
  return `${value < 10 ? value.toFixed(1) : Math.round(value)} ${units[unit]}`;
}

const sameDay = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

/** When a version was kept, in local time: "Today 14:03", "Yesterday 09:12", "3 Dec 2026 17:45". */
export function timeText(time: number, now: number): string {
  const when = new Date(time);
  const clock = `${String(when.getHours()).padStart(2, '0')}:${String(when.getMinutes()).padStart(2, '0')}`;
  const today = new Date(now);
  if (sameDay(when, today)) return `Today ${clock}`;
  const yesterday = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 1);
  if (sameDay(when, yesterday)) return `Yesterday ${clock}`;
  const month = when.toLocaleString('en-GB', { month: 'short' });
  return `${when.getDate()} ${month} ${when.getFullYear()} ${clock}`;
}

/** The line the list shows for a version. */
export function versionText(version: FileVersion, now: number): string {
  return `${timeText(version.time, now)} · ${sizeText(version.size)}`;
}

/** The dialog's title for the tab's file. */
export function historyTitle(tab: Pick<DocumentTab, 'filePath'>): string {
  return `File history of ${tabTitle(tab)}`;
}
