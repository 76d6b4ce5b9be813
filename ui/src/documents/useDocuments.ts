import { useLayoutEffect, useMemo, useRef, useState } from 'react';
import { pickMarkdownFile } from '../host/hostClient';
import { errorText } from '../host/transport';
import { isDirty, type DocumentTab } from './documentTab';
import { keptCopyMessage, overwriteQuestion } from './diskChanges';
import { readDocument, saveChecked, saveDocumentAs, type OverwriteAnswer, type StampedDocument } from '../host/documentFiles';
import { takeEarlyRead } from './startupDocuments';
import { welcomeDocument } from './welcomeDocument';
import { activeTab, closeQuestion, initialTabs, makeTab, tabsReducer, type TabsAction, type TabsState } from './workspaceState';

export interface Documents {
  tabs: DocumentTab[];
  active: DocumentTab;
  /** Bumped whenever the recent-files list may have changed. */
  recentSignal: number;
  /** The tab list as it is now, even between a change and the next render. */
  current(): TabsState;
  newTab(): void;
  openFile(): void;
  /** Settles once the document is open in a tab or its failure was shown. */
  openPath(path: string): Promise<void>;
  openText(text: string): void;
  switchTab(id: string): void;
  nextTab(): void;
  previousTab(): void;
  closeTab(id: string): void;
  closeActive(): void;
  /** Takes in the text the editor of tab `id` handed out. */
  edit(id: string, text: string): void;
  save(): void;
  /** Asks where to save the active tab and saves it there; the path it got, undefined when cancelled or failed. */
  saveAs(): Promise<string | undefined>;
  /**
   * Replaces a tab by what `change` makes of it (the tab as it is when
   * applied); a new text goes into the editor showing the tab as well.
   */
  updateTab(id: string, change: (tab: DocumentTab) => DocumentTab): void;
  /** Appends tabs made elsewhere (recovered ones), the first becoming active when `activate`. */
  addTabs(tabs: DocumentTab[], activate: boolean): void;
  /** Puts the last session's tabs first, in place of the start's own tab unless it was typed into. */
  restore(tabs: DocumentTab[], activeId: string): void;
}

/**
 * The editor on screen. It owns the text of the tab it shows, the active one
 * as last drawn, and hands it to the tab list through `edit`.
 */
export interface ShownEditor {
  /** Hands out at once the text that waits for the keystroke's frame to be painted. */
  flush(): void;
  /** Puts a text the tab took from elsewhere (its file on disk) into the editor. */
  replaceText(text: string): void;
}

/** What a save does when another program changed the file since the tab read it. */
export interface SaveConflicts {
  /** Asks the user what to do; `question` says what happened. */
  ask(question: string): Promise<OverwriteAnswer>;
  /** The user chose to merge the two versions rather than save over the other. */
  merge(id: string): void;
}

/**
 * The document tabs and their operations. Every operation reads and changes
 * the list as it is when it runs, so results that arrive late (an open, a save)
 * land on the current list, and saves land on the tab they were started for.
 */
export function useDocuments(
  show: (text: string) => void,
  editor: { readonly current: ShownEditor | null },
  conflicts: { readonly current: SaveConflicts | null },
): Documents {
  const store = useRef<TabsState | null>(null);
  if (store.current === null) store.current = initialTabs(welcomeDocument);
  const [state, setState] = useState<TabsState>(store.current);
  const [startTabId] = useState(() => store.current!.tabs[0].id);
  const [recentSignal, setRecentSignal] = useState(0);
  // The tab the editor on screen shows: the active one of the last render,
  // which the list may already have moved on from.
  const shownId = useRef<string | null>(null);
  useLayoutEffect(() => {
    shownId.current = activeTab(state).id;
  });

  const ops = useMemo(() => {
    // The editor hands its text out after the keystroke's frame is painted;
    // whatever reads or changes the tabs first takes in what is still waiting.
    const current = () => {
      editor.current?.flush();
      return store.current!;
    };
    const apply = (action: TabsAction) => {
      const next = tabsReducer(current(), action);
      if (next === current()) return;
      store.current = next;
      setState(next);
    };
    const bumpRecent = () => setRecentSignal((n) => n + 1);
    const openDocument = ({ path, content, stamp }: StampedDocument) => {
      apply({ type: 'open', path, text: content, tab: makeTab(content, path, Date.now(), stamp) });
      bumpRecent();
    };
    const couldNotOpen = (e: unknown) => show(`Could not open: ${errorText(e)}`);
    const saveAs = () => {
      const tab = activeTab(current());
      const written = tab.content;
      return saveDocumentAs(written, tab.filePath).then(
        (saved) => {
          if (saved === undefined) return undefined;
          apply({ type: 'saved', id: tab.id, written, path: saved.path, stamp: saved.stamp });
          bumpRecent();
          show('Saved');
          return saved.path;
        },
        (e) => {
          show(`Save failed: ${errorText(e)}`);
          return undefined;
        },
      );
    };
    const closeTab = (id: string) => {
      const tab = current().tabs.find((t) => t.id === id);
      if (!tab) return;
      if (isDirty(tab) && !window.confirm(closeQuestion(tab))) return;
      apply({ type: 'close', id, replacement: makeTab('') });
    };
    return {
      current,
      newTab: () => apply({ type: 'new', tab: makeTab('') }),
      openFile: () => {
        pickMarkdownFile()
          .then((path) => (path === undefined ? undefined : readDocument(path)))
          .then((doc) => doc && openDocument(doc), couldNotOpen);
      },
      openPath: (path: string) => (takeEarlyRead(path) ?? readDocument(path)).then(openDocument, couldNotOpen),
      openText: (text: string) => apply({ type: 'new', tab: makeTab(text) }),
      switchTab: (id: string) => apply({ type: 'switch', id, now: Date.now() }),
      nextTab: () => apply({ type: 'step', by: 1 }),
      previousTab: () => apply({ type: 'step', by: -1 }),
      closeTab,
      closeActive: () => closeTab(activeTab(current()).id),
      edit: (id: string, text: string) => apply({ type: 'edit', id, text }),
      save: () => {
        const tab = activeTab(current());
        if (tab.filePath === undefined) {
          void saveAs();
          return;
        }
        const written = tab.content;
        const ask = () => conflicts.current?.ask(overwriteQuestion(tab)) ?? Promise.resolve<OverwriteAnswer>('cancel');
        saveChecked(tab.filePath, written, tab.diskStamp, ask).then(
          (saved) => {
            if (saved === 'merge') conflicts.current?.merge(tab.id);
            if (saved === undefined || saved === 'merge') return;
            apply({ type: 'saved', id: tab.id, written, stamp: saved.stamp });
            show(saved.conflictCopy ? keptCopyMessage(tab, saved.conflictCopy) : 'Saved');
          },
          (e) => show(`Save failed: ${errorText(e)}`),
        );
      },
      saveAs,
      updateTab: (id: string, change: (tab: DocumentTab) => DocumentTab) => {
        const before = current().tabs.find((t) => t.id === id);
        apply({ type: 'update', id, change });
        const after = store.current!.tabs.find((t) => t.id === id);
        // A tab not on screen gets its editor, with the new text, when it is shown.
        if (before && after && after.content !== before.content && id === shownId.current) {
          editor.current?.replaceText(after.content);
        }
      },
      addTabs: (tabs: DocumentTab[], activate: boolean) => apply({ type: 'add', tabs, activate }),
      restore: (tabs: DocumentTab[], activeId: string) => {
        apply({ type: 'restore', tabs, activeId, replacing: startTabId });
        bumpRecent();
      },
    };
  }, [show, editor, conflicts, startTabId]);

  return { tabs: state.tabs, active: activeTab(state), recentSignal, ...ops };
}
