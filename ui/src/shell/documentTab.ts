import { fileName } from './paths';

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
}

/** The tab's last path segment, or "untitled.md" when it has no path. */
export function tabTitle(tab: Pick<DocumentTab, 'filePath'>): string {
  return fileName(tab.filePath);
}

/** Dirty while the text differs from what is on disk, so undoing every edit makes it clean. */
export function isDirty(tab: Pick<DocumentTab, 'content' | 'savedContent'>): boolean {
  return tab.content !== tab.savedContent;
}
