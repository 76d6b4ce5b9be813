import type { EditorState, Extension } from '@codemirror/state';
import { EditorView, ViewPlugin, type ViewUpdate } from '@codemirror/view';

/** What the slash menu needs to know about a "/" typed before the cursor. */
export interface SlashTriggerState {
  open: boolean;
  query: string;
  /** Document offset of the "/". */
  start: number;
  /** Window coordinates just under the cursor, or null while the menu is closed. */
  position: SlashMenuPosition | null;
}

export interface SlashMenuPosition {
  x: number;
  y: number;
  /** Just above the cursor: where the menu's bottom edge goes when there is no room below. */
  aboveY?: number;
}

export const closedSlashTrigger: Readonly<SlashTriggerState> = Object.freeze({
  open: false,
  query: '',
  start: 0,
  position: null,
});

/** A "/" at line start or after white space, then only word characters up to the cursor. */
const triggerPattern = /(^|\s)\/(\w*)$/;

/** Gap between the cursor's bottom edge and the menu, in pixels. */
const menuGap = 4;

/**
 * Tests the text between the start of a line and the cursor.
 * Returns the offset of the trigger's "/" within that text and the letters typed after it.
 */
export function matchSlashTrigger(textBeforeCursor: string): { offset: number; query: string } | null {
  const match = triggerPattern.exec(textBeforeCursor);
  if (!match) return null;
  return { offset: textBeforeCursor.lastIndexOf('/'), query: match[2] };
}

/** The trigger before the main cursor, reading only the cursor's own line. */
export function slashTriggerAt(state: EditorState): { start: number; query: string; head: number } | null {
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  const found = matchSlashTrigger(state.sliceDoc(line.from, head));
  return found && { start: line.from + found.offset, query: found.query, head };
}

/** Moves a trigger state towards "open at this place", or closes an open one. */
export type SlashTriggerReport = (next: Omit<SlashTriggerState, 'open'> | null) => void;

/**
 * Watches the text before the cursor and reports an open trigger (with the
 * cursor's screen position) or that there is none.
 */
export function slashTrigger(report: SlashTriggerReport): Extension {
  return ViewPlugin.define((view) => new SlashTriggerWatcher(view, report));
}

class SlashTriggerWatcher {
  constructor(
    private readonly view: EditorView,
    private readonly report: SlashTriggerReport,
  ) {}

  update(update: ViewUpdate) {
    // The menu's keys are caught on the window, so a menu left open while the
    // user types elsewhere would take their Enter and arrows.
    if (update.focusChanged && !update.view.hasFocus) {
      this.report(null);
      return;
    }
    if (!update.docChanged && !update.selectionSet) return;
    if (!slashTriggerAt(update.state)) {
      this.report(null);
      return;
    }
    // Screen coordinates may only be read in the measure phase. The read looks
    // at the state as it is then, so a later close can't be undone by a stale open.
    this.view.requestMeasure({
      key: this,
      read: (view) => {
        const trigger = slashTriggerAt(view.state);
        const coords = trigger && view.coordsAtPos(trigger.head);
        if (!trigger || !coords) return null;
        return {
          query: trigger.query,
          start: trigger.start,
          position: { x: coords.left, y: coords.bottom + menuGap, aboveY: coords.top - menuGap },
        };
      },
      write: (next) => this.report(next),
    });
  }
}

/**
 * The trigger state after a report: an open report replaces it (keeping the same
 * object when nothing moved, so the menu isn't redrawn); "none" closes an open
 * state and leaves the other fields as they were.
 */
export function nextSlashTrigger(
  current: SlashTriggerState,
  found: Omit<SlashTriggerState, 'open'> | null,
): SlashTriggerState {
  if (!found) return current.open ? { ...current, open: false } : current;
  const same =
    current.open &&
    current.query === found.query &&
    current.start === found.start &&
    current.position?.x === found.position?.x &&
    current.position?.y === found.position?.y &&
    current.position?.aboveY === found.position?.aboveY;
  return same ? current : { open: true, ...found };
}
