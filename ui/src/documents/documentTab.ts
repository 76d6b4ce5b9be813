import type { DiskStamp } from '../host/documentFiles';
import { lastSegment } from '../base/paths';

/** An outside change to a tab's file that the user has not answered yet. */
export type DiskChange = { kind: 'changed'; stamp: DiskStamp } | { kind: 'deleted' };

/** One open document. */
export interface DocumentTab {
  id: string;
  /** Where the document lives on disk; none for a new, welcome or dropped document. */
  filePath?: string;
  content: string;
  /** The text as last read from or written to disk. */
  savedContent: string;
  /** Milliseconds since the epoch when the user last picked the tab. */
  lastViewed: number;
  /** The file's version the tab last read, wrote or chose to keep over; a save over any other asks first. */
  diskStamp?: DiskStamp;
  /** The file was deleted from disk: the tab stays dirty until it is saved or reloaded. */
  missing?: boolean;
  /** Shown as the bar over the editor until answered. */
  diskChange?: DiskChange;
}

/**
 * The document's name wherever it is shown or offered (tab, toolbar, messages,
 * an export's suggested file name): its last path segment, or "untitled.md"
 * when it has no path.
 */
export function tabTitle(tab: Pick<DocumentTab, 'filePath'>): string {
  return tab.filePath ? lastSegment(tab.filePath) : 'untitled.md';
}

/** Dirty while the text differs from what is on disk, so undoing every edit makes it clean. */
export function isDirty(tab: Pick<DocumentTab, 'content' | 'savedContent' | 'missing'>): boolean {
  return tab.content !== tab.savedContent || tab.missing === true;
}
