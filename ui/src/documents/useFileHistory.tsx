import { lazy, Suspense, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { listFileHistory, readFileVersion, snapshotFileHistory, type FileVersion } from '../host/fileHistory';
import { errorText } from '../host/transport';
import { historyTitle, noHistoryText, snapshotIntervalMs, snapshotsDue } from './fileHistory';
import type { ChosenVersion } from './FileHistoryDialog';
import type { Documents } from './useDocuments';

// The diff view stays out of the start-up script; the dialog is rarely opened.
const FileHistoryDialog = lazy(() => import('./FileHistoryDialog').then((module) => ({ default: module.FileHistoryDialog })));

export interface FileHistoryFlow {
  /** Lists the kept versions of tab `id`'s file. */
  show(id: string): void;
  /** True while the dialog is up. */
  dialogOpen: boolean;
  dialogs: ReactNode;
}

interface Shown {
  id: string;
  path: string;
  title: string;
  versions: FileVersion[];
  chosen?: ChosenVersion;
}

/**
 * The file history of the open documents: the dialog that lists a file's
 * versions and restores one, and the snapshots of unsaved text that a timer
 * sends while documents are being edited.
 */
export function useFileHistory(docs: Documents, show: (text: string) => void): FileHistoryFlow {
  const [shown, setShown] = useState<Shown | null>(null);
  const latest = useRef({ docs, show });
  latest.current = { docs, show };

  useEffect(() => {
    // Tab id → the text last sent. Reference comparison makes a tick cheap
    // however large the documents: an edited tab holds a new string.
    const lastSent = new Map<string, string>();
    const timer = window.setInterval(() => {
      const tabs = latest.current.docs.current().tabs;
      for (const id of lastSent.keys()) if (!tabs.some((tab) => tab.id === id)) lastSent.delete(id);
      for (const due of snapshotsDue(tabs, lastSent)) {
        lastSent.set(due.id, due.content);
        // A snapshot that fails is only a missed point to go back to; the
        // next tick tries again with whatever the text is then.
        snapshotFileHistory(due.path, due.content).catch(() => lastSent.delete(due.id));
      }
    }, snapshotIntervalMs);
    return () => window.clearInterval(timer);
  }, []);

  const open = useMemo(
    () => (id: string) => {
      const { docs, show } = latest.current;
      const tab = docs.current().tabs.find((t) => t.id === id);
      if (!tab) return;
      if (tab.filePath === undefined) {
        show(noHistoryText);
        return;
      }
      const path = tab.filePath;
      listFileHistory(path).then(
        (versions) => setShown({ id, path, title: historyTitle(tab), versions }),
        (e) => show(`File history failed: ${errorText(e)}`),
      );
    },
    [],
  );

  let dialogs: ReactNode = null;
  if (shown) {
    const tab = docs.tabs.find((t) => t.id === shown.id);
    const close = () => setShown(null);
    const choose = (versionId: string) => {
      setShown((s) => s && { ...s, chosen: { id: versionId, state: 'loading' } });
      readFileVersion(shown.path, versionId).then(
        (text) =>
          setShown((s) => (s && s.chosen?.id === versionId ? { ...s, chosen: { id: versionId, state: 'ready', text } } : s)),
        (e) =>
          setShown((s) =>
            s && s.chosen?.id === versionId ? { ...s, chosen: { id: versionId, state: 'failed', error: errorText(e) } } : s,
          ),
      );
    };
    const restore = () => {
      const chosen = shown.chosen;
      if (chosen?.state !== 'ready') return;
      // Through the tab list, so the editor takes it as one undoable change
      // and the tab turns dirty; nothing is written until the user saves.
      docs.updateTab(shown.id, (t) => ({ ...t, content: chosen.text }));
      setShown(null);
      show('Version restored; save to keep it');
    };
    // A tab closed behind the dialog takes its history dialog with it.
    if (tab) {
      dialogs = (
        <Suspense fallback={null}>
          <FileHistoryDialog
            title={shown.title}
            versions={shown.versions}
            chosen={shown.chosen}
            current={tab.content}
            onChoose={choose}
            onRestore={restore}
            onClose={close}
          />
        </Suspense>
      );
    }
  }

  return { show: open, dialogOpen: dialogs !== null, dialogs };
}
