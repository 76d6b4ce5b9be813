import { useMemo, useRef, useState } from 'react';
import { openMarkdownFile, readFile, saveFile, saveFileAs } from './hostClient';
import { errorText } from './transport';
import { flushReports } from '../editor/reportAfterPaint';
import { isDirty, type DocumentTab } from './documentTab';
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
  openPath(path: string): void;
  openText(text: string): void;
  switchTab(id: string): void;
  nextTab(): void;
  previousTab(): void;
  closeTab(id: string): void;
  closeActive(): void;
  edit(text: string): void;
  save(): void;
  saveAs(): void;
}

/**
 * The document tabs and their operations. Every operation reads and changes
 * the list as it is when it runs, so results that arrive late (an open, a save)
 * land on the current list, and saves land on the tab they were started for.
 */
export function useDocuments(show: (text: string) => void): Documents {
  const store = useRef<TabsState | null>(null);
  if (store.current === null) store.current = initialTabs(welcomeDocument);
  const [state, setState] = useState<TabsState>(store.current);
  const [recentSignal, setRecentSignal] = useState(0);

  const ops = useMemo(() => {
    // Typing into a large document reports its text after the paint; whatever
    // reads or changes the tabs first takes in what is still waiting.
    const current = () => {
      flushReports();
      return store.current!;
    };
    const apply = (action: TabsAction) => {
      const next = tabsReducer(current(), action);
      if (next === current()) return;
      store.current = next;
      setState(next);
    };
    const bumpRecent = () => setRecentSignal((n) => n + 1);
    const openDocument = (path: string, text: string) => {
      apply({ type: 'open', path, text, tab: makeTab(text, path) });
      bumpRecent();
    };
    const couldNotOpen = (e: unknown) => show(`Could not open: ${errorText(e)}`);
    const saveAs = () => {
      const tab = activeTab(current());
      const written = tab.content;
      saveFileAs(written, tab.filePath).then(
        (path) => {
          if (path === undefined) return;
          apply({ type: 'saved', id: tab.id, written, path });
          bumpRecent();
          show('Saved');
        },
        (e) => show(`Save failed: ${errorText(e)}`),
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
        openMarkdownFile().then((doc) => doc && openDocument(doc.path, doc.content), couldNotOpen);
      },
      openPath: (path: string) => {
        readFile(path).then((doc) => openDocument(doc.path, doc.content), couldNotOpen);
      },
      openText: (text: string) => apply({ type: 'new', tab: makeTab(text) }),
      switchTab: (id: string) => apply({ type: 'switch', id, now: Date.now() }),
      nextTab: () => apply({ type: 'step', by: 1 }),
      previousTab: () => apply({ type: 'step', by: -1 }),
      closeTab,
      closeActive: () => closeTab(activeTab(current()).id),
      edit: (text: string) => apply({ type: 'edit', text }),
      save: () => {
        const tab = activeTab(current());
        if (tab.filePath === undefined) {
          saveAs();
          return;
        }
        const written = tab.content;
        saveFile(tab.filePath, written).then(
          () => {
            apply({ type: 'saved', id: tab.id, written });
            show('Saved');
          },
          (e) => show(`Save failed: ${errorText(e)}`),
        );
      },
      saveAs,
    };
  }, [show]);

  return { tabs: state.tabs, active: activeTab(state), recentSignal, ...ops };
}
