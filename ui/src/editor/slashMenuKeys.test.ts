import { describe, expect, it } from 'vitest';
import { EditorSelection, EditorState, type StateCommand } from '@codemirror/state';
import { chooseHighlighted, dismissSlash, slashMenuDown, slashMenuUp } from './slashMenuKeys';
import { setSlashHighlight, slashTrigger } from './slashTrigger';

const keyCommands: Record<string, StateCommand> = {
  Down: slashMenuDown,
  Up: slashMenuUp,
  Enter: chooseHighlighted,
  Tab: chooseHighlighted,
  Esc: dismissSlash,
};

/**
 * Types `keys` into `start` (the cursor at its end) one by one, each key
 * acting on the state the one before left, as the editor sees them however
 * fast they come. Letters are typed; a menu key the menu does not take does
 * what the editor would (Enter breaks the line, Tab indents, arrows and
 * Escape do nothing here). "Hover2" is the pointer resting on the third entry.
 */
function press(start: string, keys: string[]): string {
  let state = EditorState.create({
    doc: start,
    selection: EditorSelection.cursor(start.length),
    extensions: slashTrigger(() => {}),
  });
  const run = (command: StateCommand) =>
    command({ state, dispatch: (tr) => (state = tr.state) });
  const type = (text: string) =>
    (state = state.update(state.replaceSelection(text), { userEvent: 'input.type' }).state);
  for (const key of keys) {
    const hover = /^Hover(\d+)$/.exec(key);
    if (hover) state = state.update({ effects: setSlashHighlight.of(Number(hover[1])) }).state;
    else if (!(key in keyCommands)) type(key);
    else if (!run(keyCommands[key])) {
      if (key === 'Enter') type('\n');
      if (key === 'Tab') type('  ');
    }
  }
  const head = state.selection.main.head;
  return state.sliceDoc(0, head) + '|' + state.sliceDoc(head);
}

const letters = (text: string) => [...text];

describe('the slash menu keys, acting on the text as it stands at each key', () => {
  it.each([
    ['"/tab" then Enter: the table, cursor at its empty row', '', [...letters('/tab'), 'Enter'],
      '| Column 1 | Column 2 | Column 3 |\n|---|---|---|\n|| | | |\n'],
    ['"/mer" then Enter: the diagram', '', [...letters('/mer'), 'Enter'], '```mermaid\ngraph LR\n  A |--> B\n```'],
    ['"/hr" after text: the rule', 'abc ', [...letters('/hr'), 'Enter'], 'abc \n---\n|'],
    ['a letter after the arrows starts the highlight again at the top', '', ['/', 'Down', 'Down', 't', 'Enter'], '# |'],
    ['two arrows down', '', ['/', 'Down', 'Down', 'Enter'], '### |'],
    ['the highlight stops at the tenth entry shown', '', ['/', ...Array(12).fill('Down'), 'Tab'], '1. |'],
    ['and at the first', '', ['/', 'h', 'Down', 'Up', 'Up', 'Tab'], '# |'],
    ['the pointer’s highlight is the one Enter takes', '', ['/', 'Hover5', 'Enter'], '> |'],
    ['the pointer cannot highlight past the list', '', ['/', 'm', 'a', 't', 'h', 'Hover9', 'Enter'], '$x|$'],
    ['a query that lists nothing leaves Enter to the editor', '', [...letters('/zz'), 'Enter'], '/zz\n|'],
    ['no menu inside a word', 'word', [...letters('/h'), 'Enter'], 'word/h\n|'],
    ['Escape leaves the next Enter to the editor', '', ['/', 'Esc', 'Enter'], '/\n|'],
    ['a letter after Escape opens the menu again', '', ['/', 'Esc', 'h', 'Tab'], '# |'],
  ])('%s', (_name, start, keys, expected) => {
    expect(press(start, keys)).toBe(expected);
  });
});
