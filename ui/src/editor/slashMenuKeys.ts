import { Prec, type EditorState, type Extension, type StateCommand, type Transaction } from '@codemirror/state';
import { EditorView, keymap } from '@codemirror/view';
import { slashInsertionSpec, type SlashCommand } from './slashCommands';
import { activeSlashMenu, dismissSlashMenu, moveSlashHighlight } from './slashTrigger';

/** The id of the slash menu's list, and of its entries, as the menu draws them. */
export const slashListId = 'slash-menu-list';
export const slashOptionId = (index: number) => `slash-menu-option-${index}`;

/** Replaces the open trigger with `entry`; false when no menu is open. */
export function chooseSlashEntry(state: EditorState, entry: SlashCommand, dispatch: (tr: Transaction) => void): boolean {
  const menu = activeSlashMenu(state);
  if (!menu) return false;
  dispatch(state.update(slashInsertionSpec(state, menu.start, entry)));
  return true;
}

const move =
  (by: number): StateCommand =>
  ({ state, dispatch }) => {
    if (!activeSlashMenu(state)) return false;
    dispatch(state.update({ effects: moveSlashHighlight.of(by) }));
    return true;
  };

/** Inserts the highlighted entry of the list the query lists now. */
export const chooseHighlighted: StateCommand = ({ state, dispatch }) => {
  const menu = activeSlashMenu(state);
  return !!menu && chooseSlashEntry(state, menu.entries[menu.highlight], dispatch);
};

export const slashMenuDown = move(1);
export const slashMenuUp = move(-1);

export const dismissSlash: StateCommand = ({ state, dispatch }) => {
  if (!activeSlashMenu(state)) return false;
  dispatch(state.update({ effects: dismissSlashMenu.of(null) }));
  return true;
};

/**
 * The menu's keys, ahead of every other binding of the editor. They act on
 * the editor's state when the key arrives, never on the menu as last drawn.
 * A handled key has its default cancelled but travels on, so the
 * workspace's Escape (leaving focus mode) still sees it.
 */
export function slashMenuKeys(): Extension {
  return [Prec.highest(
    keymap.of([
      { key: 'ArrowDown', run: slashMenuDown },
      { key: 'ArrowUp', run: slashMenuUp },
      { key: 'Enter', run: chooseHighlighted },
      { key: 'Tab', run: chooseHighlighted },
      { key: 'Escape', run: dismissSlash },
    ]),
  ), slashMenuAria];
}

// The keys stay in the editor while the menu is open, so the editor tells a
// screen reader which entry they move over, as a combo box tells its list's.
const slashMenuAria = EditorView.contentAttributes.of((view) => {
  const menu = activeSlashMenu(view.state);
  if (!menu) return null;
  return { 'aria-controls': slashListId, 'aria-activedescendant': slashOptionId(menu.highlight) };
});
