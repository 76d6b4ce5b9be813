import type { TabsState } from './workspaceState';

/** Where a tab's editor stood: the cursor, and the first line shown, as offsets into its text. */
export interface EditorPlace {
  cursor: number;
  top: number;
}

export interface SessionTab extends EditorPlace {
  path: string;
}

/** The titled tabs of a window, in order, and which of them was shown. */
export interface SessionRecord {
  tabs: SessionTab[];
  active: number;
}

const offset = (value: unknown): number => (Number.isSafeInteger(value) && (value as number) >= 0 ? (value as number) : 0);

/**
 * The record the host kept, or null when it holds no tab to open: entries
 * without a path are dropped, offsets that are not counts become 0, an
 * active index that points nowhere becomes the first tab.
 */
export function parseSession(value: unknown): SessionRecord | null {
  if (typeof value !== 'object' || value === null) return null;
  const { tabs, active } = value as { tabs?: unknown; active?: unknown };
  if (!Array.isArray(tabs)) return null;
  const kept: SessionTab[] = [];
  let activeKept = 0;
  tabs.forEach((entry: unknown, index) => {
    const path = (entry as { path?: unknown } | null)?.path;
    if (typeof path !== 'string' || path === '') return;
    if (index === active) activeKept = kept.length;
    const { cursor, top } = entry as { cursor?: unknown; top?: unknown };
    kept.push({ path, cursor: offset(cursor), top: offset(top) });
  });
  return kept.length === 0 ? null : { tabs: kept, active: activeKept };
}

/**
 * What the next start opens again: the tabs with a file, each with its
 * editor's place (none known: the top). An untitled tab shown counts as the
 * titled tab before it, the first when there is none.
 */
export function sessionOf(state: TabsState, places: ReadonlyMap<string, EditorPlace>): SessionRecord {
  const tabs: SessionTab[] = [];
  let active = 0;
  for (const tab of state.tabs) {
    if (tab.filePath === undefined) {
      if (tab.id === state.activeId) active = Math.max(0, tabs.length - 1);
      continue;
    }
    if (tab.id === state.activeId) active = tabs.length;
    const place = places.get(tab.id) ?? { cursor: 0, top: 0 };
    tabs.push({ path: tab.filePath, cursor: place.cursor, top: place.top });
  }
  return { tabs, active };
}

/** The toast of a restored session whose files are partly gone. */
export function unopenedMessage(count: number): string {
  return count === 1
    ? '1 document from last time could not be opened'
    : `${count} documents from last time could not be opened`;
}
