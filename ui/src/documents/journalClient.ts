import { invoke } from '../host/hostClient';
import type { RecoveryAnswer } from './recoveredTabs';
import type { JournalHost } from './unsavedJournal';

/** The host's journal of unsaved text, in this run's own folder of the data directory. */
export const journalHost: JournalHost = {
  async write(key, seq, record) {
    await invoke('journal_write', { key, seq, path: record.path, content: record.content, stamp: record.stamp });
  },
  async remove(key, seq) {
    await invoke('journal_remove', { key, seq });
  },
};

let recovery: Promise<RecoveryAnswer> | undefined;

/**
 * What runs that ended without cleaning up left behind. Asked once per page:
 * the host hands each document over only once, so a remount must not ask again.
 */
export function recoverDocuments(): Promise<RecoveryAnswer> {
  recovery ??= invoke<RecoveryAnswer>('recover_documents');
  return recovery;
}
