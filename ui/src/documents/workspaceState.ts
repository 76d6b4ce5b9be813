import type { DiskStamp } from '../host/documentFiles';
import type { DocumentTab } from './documentTab';
import { uniformLineBreaks } from '../base/lineEndings';
import { lastSegment } from '../base/paths';

/** The open documents and which one is shown. The list is never empty. */
export interface TabsState {
  tabs: DocumentTab[];
  activeId: string;
}

let idCounter = 0;

/** A page-wide unique id; the counter is bumped before use, so the first id ends in "-1". */
export function nextTabId(now: number = Date.now()): string {
  idCounter += 1;
  return `tab-${now}-${idCounter}`;
}

/** A tab for `text`; a text of mixed line breaks is taken with its first kind throughout. */
export function makeTab(text: string, filePath?: string, now: number = Date.now(), diskStamp?: DiskStamp): DocumentTab {
  const content = uniformLineBreaks(text);
  const tab: DocumentTab = { id: nextTabId(now), content, savedContent: content, lastViewed: now };
  if (filePath !== undefined) tab.filePath = filePath;
  if (diskStamp !== undefined) tab.diskStamp = diskStamp;
  return tab;
}

export function initialTabs(welcome: string): TabsState {
  const tab = makeTab(welcome);
  return { tabs: [tab], activeId: tab.id };
}

/** The tab shown: the one with the active id, else the first. */
export function activeTab(state: TabsState): DocumentTab {
  return state.tabs.find((t) => t.id === state.activeId) ?? state.tabs[0];
}

export type TabsAction =
  | { type: 'new'; tab: DocumentTab }
  | { type: 'open'; path: string; text: string; tab: DocumentTab }
  | { type: 'switch'; id: string; now: number }
  | { type: 'step'; by: 1 | -1 }
  | { type: 'close'; id: string; replacement: DocumentTab }
  | { type: 'edit'; id: string; text: string }
  | { type: 'saved'; id: string; written: string; path?: string; stamp?: DiskStamp }
  | { type: 'update'; id: string; change: (tab: DocumentTab) => DocumentTab }
  | { type: 'add'; tabs: DocumentTab[]; activate: boolean }
  | { type: 'restore'; tabs: DocumentTab[]; activeId: string; replacing: string };

// Tabs are made by the caller (ids and clocks are impure) and only placed here,
// so the reducer stays a pure function of its inputs.
export function tabsReducer(state: TabsState, action: TabsAction): TabsState {
  switch (action.type) {
    case 'new':
      return { tabs: [...state.tabs, action.tab], activeId: action.tab.id };
    case 'open': {
      const existing = state.tabs.find((t) => t.filePath === action.path);
      if (existing) return existing.id === state.activeId ? state : { ...state, activeId: existing.id };
      return { tabs: [...state.tabs, action.tab], activeId: action.tab.id };
    }
    case 'switch': {
      if (!state.tabs.some((t) => t.id === action.id)) return state;
      return {
        tabs: state.tabs.map((t) => (t.id === action.id ? { ...t, lastViewed: action.now } : t)),
        activeId: action.id,
      };
    }
    case 'step': {
      const n = state.tabs.length;
      const at = state.tabs.indexOf(activeTab(state));
      const next = state.tabs[(at + action.by + n) % n];
      return next.id === state.activeId ? state : { ...state, activeId: next.id };
    }
    case 'close':
      return closeTab(state, action.id, action.replacement);
    case 'edit': {
      // The editor's text goes to the tab it was typed into, even when it
      // arrives after a switch. The other tabs keep their identity so nothing
      // downstream has to look at their text again.
      const target = state.tabs.find((t) => t.id === action.id);
      if (!target || target.content === action.text) return state;
      return { ...state, tabs: state.tabs.map((t) => (t === target ? { ...t, content: action.text } : t)) };
    }
    case 'saved': {
      const target = state.tabs.find((t) => t.id === action.id);
      if (!target) return state;
      // What was written is now on disk, whatever happened to the file before.
      const updated: DocumentTab = { ...target, savedContent: action.written };
      delete updated.missing;
      delete updated.diskChange;
      delete updated.diskStamp;
      if (action.path !== undefined) updated.filePath = action.path;
      if (action.stamp !== undefined) updated.diskStamp = action.stamp;
      return { ...state, tabs: state.tabs.map((t) => (t === target ? updated : t)) };
    }
    case 'update': {
      const target = state.tabs.find((t) => t.id === action.id);
      if (!target) return state;
      const updated = action.change(target);
      return updated === target ? state : { ...state, tabs: state.tabs.map((t) => (t === target ? updated : t)) };
    }
    case 'add': {
      if (action.tabs.length === 0) return state;
      const tabs = [...state.tabs, ...action.tabs];
      return { tabs, activeId: action.activate ? action.tabs[0].id : state.activeId };
    }
    case 'restore': {
      // The last session goes before whatever came meanwhile, and takes the
      // place of the start's own tab unless that was typed into.
      if (action.tabs.length === 0) return state;
      const stays = state.tabs.filter((t) => t.id !== action.replacing || t.filePath !== undefined || isEdited(t));
      return { tabs: [...action.tabs, ...stays], activeId: action.activeId };
    }
  }
}

function isEdited(tab: DocumentTab): boolean {
  return tab.content !== tab.savedContent;
}

function closeTab(state: TabsState, id: string, replacement: DocumentTab): TabsState {
  const index = state.tabs.findIndex((t) => t.id === id);
  if (index < 0) return state;
  const tabs = state.tabs.filter((_, i) => i !== index);
  if (tabs.length === 0) return { tabs: [replacement], activeId: replacement.id };
  const wasActive = activeTab(state).id === id;
  return { tabs, activeId: wasActive ? tabs[tabs.length - 1].id : state.activeId };
}

/** The question asked before a dirty tab is closed. */
export function closeQuestion(tab: DocumentTab): string {
  const name = tab.filePath ? lastSegment(tab.filePath) : 'Untitled';
  return `"${name}" has unsaved changes. Close anyway?`;
}

/** The question asked before the window closes over unsaved documents. */
export function windowCloseQuestion(dirtyCount: number): string {
  return dirtyCount === 1
    ? '1 document has unsaved changes. Close anyway?'
    : `${dirtyCount} documents have unsaved changes. Close anyway?`;
}
