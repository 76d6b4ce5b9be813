import type { DiskStamp } from '../host/documentFiles';
import type { DocumentTab } from './documentTab';

/** A tab's unsaved text as a run that ended without cleaning up left it. */
export interface RecoveredDocument {
  /** Its journal entry's key; the tab keeps it as its id. */
  key: string;
  path: string | null;
  content: string;
  /** The file's version the tab last read or wrote. */
  stamp: DiskStamp | null;
  /** How the file stands now against that version (titled documents only). */
  file: 'same' | 'changed' | 'missing' | 'unreadable' | null;
  /** The file's text now, when it could be read. */
  disk: { content: string; stamp: DiskStamp } | null;
}

export interface RecoveryAnswer {
  /** False when the host keeps no journal (measurements only). */
  journaling: boolean;
  documents: RecoveredDocument[];
  /** Names of journal entries that could not be read. */
  unreadable: string[];
}

/**
 * The tab a recovered document opens as: unsaved against what is on disk
 * now, marked when its file changed or went since.
 */
export function recoveredTab(doc: RecoveredDocument, id: string, now: number): DocumentTab {
  const tab: DocumentTab = { id, content: doc.content, savedContent: '', lastViewed: now };
  if (doc.path === null) return tab;
  tab.filePath = doc.path;
  if (doc.stamp) tab.diskStamp = doc.stamp;
  if (doc.file === 'missing') return { ...tab, missing: true, diskChange: { kind: 'deleted' } };
  if (!doc.disk) return tab;
  tab.savedContent = doc.disk.content;
  // The same text as on disk now: nothing to warn about, whatever happened in between.
  if (doc.file === 'changed' && doc.content !== doc.disk.content) {
    return { ...tab, diskChange: { kind: 'changed', stamp: doc.disk.stamp } };
  }
  return { ...tab, diskStamp: doc.disk.stamp };
}

/** The toast after recovery, or null when there was nothing. */
export function recoveryMessage(recovered: number, unreadable: readonly string[]): string | null {
  const parts: string[] = [];
  if (recovered > 0) {
    parts.push(recovered === 1 ? 'Recovered 1 unsaved document' : `Recovered ${recovered} unsaved documents`);
  }
  if (unreadable.length > 0) parts.push(`could not read ${unreadable.join(', ')}`);
  if (parts.length === 0) return null;
  const text = parts.join('; ');
  return text[0].toUpperCase() + text.slice(1);
}
