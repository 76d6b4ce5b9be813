import { useEffect, useRef } from 'react';
import { isDirty, type DocumentTab } from './documentTab';
import { journalHost, recoverDocuments } from './journalClient';
import { recoveredTab, recoveryMessage } from './recoveredTabs';
import { UnsavedJournal } from './unsavedJournal';
import { JournalSchedule } from './journalSchedule';
import { activeTab, nextTabId } from './workspaceState';
import type { Documents } from './useDocuments';
import { errorText } from '../host/transport';

/** A journal write that failed (a full disk) is tried again after this long. */
export const JOURNAL_RETRY_MS = 10_000;

/**
 * Whether the change from `before` to `after` closed, added or saved a tab,
 * which the journal takes in at once. Typing changes one tab's text and waits
 * for a rest. Compares tab objects, never whole texts, unless a tab's saved
 * text was replaced.
 */
export function tabsSettled(before: readonly DocumentTab[], after: readonly DocumentTab[]): boolean {
  if (before.length !== after.length) return true;
  return after.some((tab, i) => {
    const old = before[i];
    return old !== tab && (old.id !== tab.id || old.filePath !== tab.filePath || old.savedContent !== tab.savedContent);
  });
}

/**
 * Crash recovery in the page: at start, opens what earlier runs left unsaved;
 * afterwards keeps the host's journal in step with the tabs' unsaved text,
 * off the keystroke's path (after typing rests, on saves and closes, and at
 * once through `flush` before the window's close question).
 */
export function useRecoveryJournal(docs: Documents, show: (text: string) => void): { flush(): void } {
  const self = useRef<{
    journal: UnsavedJournal;
    /** Undefined until the host has answered the recovery: nothing is journaled before. */
    enabled?: boolean;
    schedule: JournalSchedule;
    retry?: ReturnType<typeof setTimeout>;
    flush(): void;
  } | null>(null);
  const latestDocs = useRef(docs);
  latestDocs.current = docs;

  if (self.current === null) {
    const state = {
      journal: new UnsavedJournal(
        journalHost,
        (text) => show(`Could not keep a recovery copy: ${text}`),
        () => {
          clearTimeout(state.retry);
          state.retry = setTimeout(() => state.flush(), JOURNAL_RETRY_MS);
        },
      ),
      enabled: undefined as boolean | undefined,
      schedule: new JournalSchedule(() => state.flush()),
      retry: undefined as ReturnType<typeof setTimeout> | undefined,
      flush() {
        state.schedule.cancel();
        if (state.enabled) state.journal.sync(latestDocs.current.current().tabs);
      },
    };
    self.current = state;
  }
  const state = self.current;

  useEffect(() => {
    let live = true;
    recoverDocuments().then(
      (answer) => {
        if (!live) return;
        state.enabled = answer.journaling;
        if (!answer.journaling) return;
        const docs = latestDocs.current;
        const now = Date.now();
        const taken = new Set(docs.current().tabs.map((t) => t.id));
        const tabs = answer.documents.map((doc) => {
          const tab = recoveredTab(doc, taken.has(doc.key) ? nextTabId(now) : doc.key, now);
          // The host moved the entry into this run's journal under its key.
          if (tab.id === doc.key) state.journal.holds(tab);
          return tab;
        });
        const shown = activeTab(docs.current());
        // Recovered tabs come to the front unless the user already opened something.
        docs.addTabs(tabs, shown.filePath === undefined && !isDirty(shown));
        const message = recoveryMessage(tabs.length, answer.unreadable);
        if (message) show(message);
        state.flush();
      },
      (e) => {
        if (!live) return;
        // Nothing could be recovered; this run's own text is still kept.
        state.enabled = true;
        show(`Could not recover unsaved documents: ${errorText(e)}`);
        state.flush();
      },
    );
    return () => {
      live = false;
    };
  }, [state, show]);

  const previous = useRef(docs.tabs);
  useEffect(() => {
    const before = previous.current;
    previous.current = docs.tabs;
    if (before === docs.tabs) return;
    if (tabsSettled(before, docs.tabs)) state.flush();
    else state.schedule.changed();
  }, [docs.tabs, state]);

  useEffect(
    () => () => {
      state.schedule.cancel();
      clearTimeout(state.retry);
    },
    [state],
  );

  return state;
}
