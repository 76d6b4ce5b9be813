import {
  Prec,
  StateEffect,
  StateField,
  type EditorState,
  type Extension,
  type StateCommand,
  type Text,
  type Transaction,
} from '@codemirror/state';
import { EditorView, ViewPlugin, keymap, type ViewUpdate } from '@codemirror/view';
import { emptyNoteIndex, type IndexedNote, type NoteIndex } from '../base/noteIndex';
import { filterNotes } from './noteFilter';
import type { SlashMenuPosition } from './slashTrigger';

/** A `[[` before the cursor, then only what a note's name may hold, up to the cursor. */
const triggerPattern = /\[\[([^[\]|#\n]*)$/;
/** Gap between the cursor's bottom edge and the menu, in pixels. */
const menuGap = 4;

/** The `[[` the cursor is typing a name after: the offset of the `[[` in `textBeforeCursor`, and the name so far. */
export function matchWikiTrigger(textBeforeCursor: string): { offset: number; query: string } | null {
  const match = triggerPattern.exec(textBeforeCursor);
  return match ? { offset: match.index, query: match[1] } : null;
}

function triggerIn(doc: Text, head: number): { start: number; query: string } | null {
  const line = doc.lineAt(head);
  const found = matchWikiTrigger(doc.sliceString(line.from, head));
  return found && { start: line.from + found.offset, query: found.query };
}

/** The vault's notes the menu offers; set whenever the vault's listing changes. */
export const setNoteIndex = StateEffect.define<NoteIndex>();
export const moveWikiHighlight = StateEffect.define<number>();
export const setWikiHighlight = StateEffect.define<number>();
export const dismissWikiMenu = StateEffect.define<null>();

interface WikiMenuModel {
  index: NoteIndex;
  trigger: { start: number; query: string } | null;
  highlight: number;
  /** The names the query lists, filtered once per query rather than once per look. */
  entries: IndexedNote[];
  /** Escape or a loss of focus closed it; the next change or cursor movement opens it again. */
  dismissed: boolean;
}

export const wikiMenuField = StateField.define<WikiMenuModel>({
  create: (state) => withTrigger(
    { index: emptyNoteIndex, trigger: null, highlight: 0, entries: [], dismissed: false },
    triggerIn(state.doc, state.selection.main.head),
  ),
  update(model, tr) {
    let next = model;
    for (const effect of tr.effects) {
      if (effect.is(setNoteIndex)) next = refiltered({ ...next, index: effect.value });
    }
    if (tr.docChanged || tr.selection) next = withTrigger(next, triggerIn(tr.newDoc, tr.newSelection.main.head));
    for (const effect of tr.effects) {
      if (!next.trigger) break;
      if (effect.is(moveWikiHighlight)) next = highlighted(next, next.highlight + effect.value);
      else if (effect.is(setWikiHighlight)) next = highlighted(next, effect.value);
      else if (effect.is(dismissWikiMenu)) next = { ...next, dismissed: true };
    }
    return next;
  },
});

function withTrigger(model: WikiMenuModel, found: { start: number; query: string } | null): WikiMenuModel {
  if (!found) return model.trigger || model.dismissed ? { ...model, trigger: null, entries: [], highlight: 0, dismissed: false } : model;
  if (model.trigger?.start === found.start && model.trigger.query === found.query && !model.dismissed) return model;
  return refiltered({ ...model, trigger: found, highlight: 0, dismissed: false });
}

function refiltered(model: WikiMenuModel): WikiMenuModel {
  const entries = model.trigger ? filterNotes(model.index, model.trigger.query) : [];
  return { ...model, entries, highlight: Math.min(model.highlight, Math.max(0, entries.length - 1)) };
}

function highlighted(model: WikiMenuModel, index: number): WikiMenuModel {
  const highlight = Math.max(0, Math.min(index, model.entries.length - 1));
  return highlight === model.highlight ? model : { ...model, highlight };
}

/** The menu the keys act on now, or null when none takes keys. */
export function activeWikiMenu(
  state: EditorState,
): { start: number; query: string; entries: IndexedNote[]; highlight: number } | null {
  const model = state.field(wikiMenuField, false);
  if (!model?.trigger || model.dismissed || model.entries.length === 0) return null;
  return { ...model.trigger, entries: model.entries, highlight: model.highlight };
}

/** Replaces the open `[[name` (and a `]]` already after the cursor) with the note's link; false when no menu is open. */
export function chooseWikiEntry(state: EditorState, note: IndexedNote, dispatch: (tr: Transaction) => void): boolean {
  const menu = activeWikiMenu(state);
  if (!menu) return false;
  const head = state.selection.main.head;
  // Where brackets close themselves, the `]]` is already there.
  const closing = state.sliceDoc(head, head + 2) === ']]' ? 2 : 0;
  const insert = `[[${note.link}]]`;
  dispatch(state.update({
    changes: { from: menu.start, to: head + closing, insert },
    selection: { anchor: menu.start + insert.length },
    userEvent: 'input.complete',
    scrollIntoView: true,
  }));
  return true;
}

const move =
  (by: number): StateCommand =>
  ({ state, dispatch }) => {
    if (!activeWikiMenu(state)) return false;
    dispatch(state.update({ effects: moveWikiHighlight.of(by) }));
    return true;
  };

/** What the drawn menu needs: where, which names, which is highlighted; null when closed. */
export interface WikiMenuReport {
  entries: IndexedNote[];
  highlight: number;
  position: SlashMenuPosition;
}

/** Completes the highlighted name. */
export const chooseHighlightedNote: StateCommand = ({ state, dispatch }) => {
  const menu = activeWikiMenu(state);
  return !!menu && chooseWikiEntry(state, menu.entries[menu.highlight], dispatch);
};

export const wikiMenuDown = move(1);
export const wikiMenuUp = move(-1);

export const dismissWiki: StateCommand = ({ state, dispatch }) => {
  if (!activeWikiMenu(state)) return false;
  dispatch(state.update({ effects: dismissWikiMenu.of(null) }));
  return true;
};

/**
 * Offers the vault's notes after `[[`, filtered as the name is typed. The
 * keys are the slash menu's (arrows, Enter or Tab, Escape), ahead of every
 * other binding, and act on the editor's state when they arrive.
 */
export function wikiCompletion(report: (menu: WikiMenuReport | null) => void): Extension {
  return [
    wikiMenuField,
    Prec.highest(
      keymap.of([
        { key: 'ArrowDown', run: wikiMenuDown },
        { key: 'ArrowUp', run: wikiMenuUp },
        { key: 'Enter', run: chooseHighlightedNote },
        { key: 'Tab', run: chooseHighlightedNote },
        { key: 'Escape', run: dismissWiki },
      ]),
    ),
    EditorView.focusChangeEffect.of((state, focusing) => (!focusing && activeWikiMenu(state) ? dismissWikiMenu.of(null) : null)),
    EditorView.contentAttributes.of((view) => {
      const menu = activeWikiMenu(view.state);
      return menu ? { 'aria-controls': wikiListId, 'aria-activedescendant': wikiOptionId(menu.highlight) } : null;
    }),
    ViewPlugin.define((view) => new WikiMenuWatcher(view, report)),
  ];
}

export const wikiListId = 'wiki-menu-list';
export const wikiOptionId = (index: number) => `wiki-menu-option-${index}`;

class WikiMenuWatcher {
  private position: SlashMenuPosition | null = null;

  constructor(
    private readonly view: EditorView,
    private readonly report: (menu: WikiMenuReport | null) => void,
  ) {}

  update(update: ViewUpdate) {
    if (update.state.field(wikiMenuField) === update.startState.field(wikiMenuField)) return;
    const menu = activeWikiMenu(update.state);
    if (!menu) {
      this.position = null;
      this.report(null);
      return;
    }
    if (!update.docChanged && !update.selectionSet && this.position) {
      this.report({ entries: menu.entries, highlight: menu.highlight, position: this.position });
      return;
    }
    // Screen coordinates may only be read in the measure phase, against the state as it is then.
    this.view.requestMeasure({
      key: this,
      read: (view) => {
        const now = activeWikiMenu(view.state);
        const coords = now && view.coordsAtPos(view.state.selection.main.head);
        if (!now || !coords) return null;
        const position = { x: coords.left, y: coords.bottom + menuGap, aboveY: coords.top - menuGap };
        return { entries: now.entries, highlight: now.highlight, position };
      },
      write: (next) => {
        this.position = next?.position ?? null;
        this.report(next);
      },
    });
  }
}
