import { useEffect, useState } from 'react';
import { startupSession } from '../host/hostClient';
import { readDocument } from '../host/documentFiles';
import type { DocumentTab } from './documentTab';
import type { Documents } from './useDocuments';
import { makeTab } from './workspaceState';
import { parseSession, unopenedMessage, type EditorPlace } from './sessionRecord';

export interface SessionRestore {
  /** True while the last session's documents are being read. */
  restoring: boolean;
  /** Settles once they are in their tabs (at once when there is nothing to restore). */
  restored: Promise<void>;
}

/**
 * Opens again the documents of the window last closed, when the start asks
 * for it (`enabled`, read once): in their order, the one shown then shown
 * now, each editor's place put in `places` under its new tab. Files that are
 * gone are skipped with one toast. Documents read this way do not move up
 * the recent list: the user did not pick them now.
 */
export function useSessionRestore(
  docs: Pick<Documents, 'restore'>,
  places: Map<string, EditorPlace>,
  show: (message: string) => void,
  enabled: boolean,
): SessionRestore {
  const [record] = useState(() => (enabled ? parseSession(startupSession()) : null));
  const [restoring, setRestoring] = useState(record !== null);
  const [gate] = useState(() => {
    let open = () => {};
    const restored = new Promise<void>((resolve) => (open = resolve));
    return { restored, open };
  });

  useEffect(() => {
    if (record === null) {
      gate.open();
      return;
    }
    let live = true;
    void Promise.allSettled(record.tabs.map((tab) => readDocument(tab.path, false))).then((reads) => {
      if (!live) return;
      const now = Date.now();
      const tabs: DocumentTab[] = [];
      let activeId: string | undefined;
      reads.forEach((read, index) => {
        if (read.status !== 'fulfilled') return;
        const { path, content, stamp } = read.value;
        const tab = makeTab(content, path, now, stamp);
        const { cursor, top } = record.tabs[index];
        places.set(tab.id, { cursor, top });
        if (index === record.active) activeId = tab.id;
        tabs.push(tab);
      });
      if (tabs.length > 0) docs.restore(tabs, activeId ?? tabs[0].id);
      const failed = reads.length - tabs.length;
      if (failed > 0) show(unopenedMessage(failed));
      setRestoring(false);
      gate.open();
    });
    return () => {
      live = false;
    };
    // Once per page: the record is the start's.
  }, []);

  return { restoring, restored: gate.restored };
}
