import { StateEffect, StateField, type EditorState, type Extension, type Text } from '@codemirror/state';
import { EditorView, ViewPlugin, type ViewUpdate } from '@codemirror/view';
import { filterSlashCommands, type SlashCommand } from './slashCommands';

/** What the slash menu needs to know about a "/" typed before the cursor. */
export interface SlashTriggerState {
  open: boolean;
  query: string;
  /** Document offset of the "/". */
  start: number;
  /** Window coordinates just under the cursor, or null while the menu is closed. */
  position: SlashMenuPosition | null;
  /** Index of the highlighted entry among those shown. */
  highlight: number;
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
  highlight: 0,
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
  return slashTriggerIn(state.doc, state.selection.main.head);
}

function slashTriggerIn(doc: Text, head: number): { start: number; query: string; head: number } | null {
  const line = doc.lineAt(head);
  const found = matchSlashTrigger(doc.sliceString(line.from, head));
  return found && { start: line.from + found.offset, query: found.query, head };
}

/**
 * The menu as the keys see it, kept in the editor's state so that a key acts
 * on the text as it stands when the key arrives. The drawn menu follows a
 * frame or more later (its place is only known after a measure), and a fast
 * typist's Enter used to pick from the list of a query already typed past.
 */
export interface SlashMenuModel {
  /** The trigger before the cursor, or null when there is none. */
  trigger: { start: number; query: string } | null;
  highlight: number;
  /** Escape or a loss of focus closed it; the next change or cursor movement opens it again. */
  dismissed: boolean;
}

const noSlashMenu: SlashMenuModel = { trigger: null, highlight: 0, dismissed: false };

/** Moves the highlight by this many entries, stopping at either end of the shown list. */
export const moveSlashHighlight = StateEffect.define<number>();
/** Highlights the entry at this index of the shown list (the pointer resting on it). */
export const setSlashHighlight = StateEffect.define<number>();
export const dismissSlashMenu = StateEffect.define<null>();

export const slashMenuField = StateField.define<SlashMenuModel>({
  create: (state) => withTrigger(noSlashMenu, slashTriggerIn(state.doc, state.selection.main.head)),
  update(model, tr) {
    let next = model;
    if (tr.docChanged || tr.selection) next = withTrigger(next, slashTriggerIn(tr.newDoc, tr.newSelection.main.head));
    for (const effect of tr.effects) {
      if (!next.trigger) break;
      if (effect.is(moveSlashHighlight)) next = highlighted(next, next.highlight + effect.value);
      else if (effect.is(setSlashHighlight)) next = highlighted(next, effect.value);
      else if (effect.is(dismissSlashMenu)) next = { ...next, dismissed: true };
    }
    return next;
  },
});

/** The highlight goes back to the first entry whenever the query (or the trigger) changes. */
function withTrigger(model: SlashMenuModel, found: { start: number; query: string } | null): SlashMenuModel {
  if (!found) return model.trigger || model.dismissed ? noSlashMenu : model;
  const same = model.trigger?.start === found.start && model.trigger.query === found.query;
  return { trigger: { start: found.start, query: found.query }, highlight: same ? model.highlight : 0, dismissed: false };
}

function highlighted(model: SlashMenuModel, index: number): SlashMenuModel {
  const last = (model.trigger ? filterSlashCommands(model.trigger.query).length : 0) - 1;
  const highlight = Math.max(0, Math.min(index, last));
  return highlight === model.highlight ? model : { ...model, highlight };
}

/**
 * The menu the keys act on now: its trigger, shown entries and highlighted
 * entry, or null when no menu takes keys (no trigger, dismissed, or a query
 * that lists nothing).
 */
export function activeSlashMenu(
  state: EditorState,
): { start: number; query: string; entries: SlashCommand[]; highlight: number } | null {
  const model = state.field(slashMenuField, false);
  if (!model?.trigger || model.dismissed) return null;
  const entries = filterSlashCommands(model.trigger.query);
  if (!entries.length) return null;
  return { ...model.trigger, entries, highlight: model.highlight };
}

/** Moves a trigger state towards "open at this place", or closes an open one. */
export type SlashTriggerReport = (next: Omit<SlashTriggerState, 'open'> | null) => void;

/**
 * Keeps the menu's state as the text and cursor change, and reports an open
 * trigger (with the cursor's screen position and the highlight) or that there
 * is none, for the drawn menu.
 */
export function slashTrigger(report: SlashTriggerReport): Extension {
  return [
    slashMenuField,
    // The menu's keys only reach an editor with the focus: a menu left open
    // while the user types elsewhere must not come back to life unseen.
    EditorView.focusChangeEffect.of((state, focusing) =>
      !focusing && activeSlashMenu(state) ? dismissSlashMenu.of(null) : null,
    ),
    ViewPlugin.define((view) => new SlashTriggerWatcher(view, report)),
  ];
}

class SlashTriggerWatcher {
  /** The last open report, while the menu is open. */
  private shown: Omit<SlashTriggerState, 'open'> | null = null;

  constructor(
    private readonly view: EditorView,
    private readonly report: SlashTriggerReport,
  ) {}

  update(update: ViewUpdate) {
    const before = update.startState.field(slashMenuField, false);
    if (!update.docChanged && !update.selectionSet && update.state.field(slashMenuField) === before) return;
    const menu = activeSlashMenu(update.state);
    if (!menu) {
      this.tell(null);
      return;
    }
    // Only the highlight moved: the menu stays where it was drawn, so it is
    // redrawn at once instead of after a measure (one still pending corrects
    // the place).
    if (!update.docChanged && !update.selectionSet && this.shown) {
      this.tell({ ...this.shown, query: menu.query, start: menu.start, highlight: menu.highlight });
      return;
    }
    // Screen coordinates may only be read in the measure phase. The read looks
    // at the state as it is then, so a later close can't be undone by a stale open.
    this.view.requestMeasure({
      key: this,
      read: (view) => {
        const menu = activeSlashMenu(view.state);
        const head = view.state.selection.main.head;
        const coords = menu && view.coordsAtPos(head);
        if (!menu || !coords) return null;
        return {
          query: menu.query,
          start: menu.start,
          highlight: menu.highlight,
          position: { x: coords.left, y: coords.bottom + menuGap, aboveY: coords.top - menuGap },
        };
      },
      write: (next) => this.tell(next),
    });
  }

  private tell(next: Omit<SlashTriggerState, 'open'> | null) {
    this.shown = next;
    this.report(next);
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
    current.highlight === found.highlight &&
    current.position?.x === found.position?.x &&
    current.position?.y === found.position?.y &&
    current.position?.aboveY === found.position?.aboveY;
  return same ? current : { open: true, ...found };
}
