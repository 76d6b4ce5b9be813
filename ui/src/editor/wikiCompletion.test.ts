import { EditorSelection, EditorState, type StateCommand, type Transaction } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { buildNoteIndex } from '../base/noteIndex';
import {
  activeWikiMenu,
  chooseHighlightedNote,
  dismissWiki,
  matchWikiTrigger,
  setNoteIndex,
  wikiMenuDown,
  wikiMenuField,
  wikiMenuUp,
} from './wikiCompletion';

const index = buildNoteIndex('/v', [
  { path: '/v/Plan.md', modified: 3 },
  { path: '/v/old/Plan.md', modified: 1 },
  { path: '/v/Pancakes.md', modified: 2 },
]);

describe('matchWikiTrigger', () => {
  it.each([
    ['[[', { offset: 0, query: '' }],
    ['see [[pl', { offset: 4, query: 'pl' }],
    ['[[a]] and [[old/Pl', { offset: 10, query: 'old/Pl' }],
    ['[[[x', { offset: 1, query: 'x' }],
    ['[[two words', { offset: 0, query: 'two words' }],
  ])('opens for %j', (text, expected) => {
    expect(matchWikiTrigger(text)).toEqual(expected);
  });

  it.each([
    ['[[Plan]] ', 'a closed link'],
    ['[[Plan#Go', 'a heading being typed'],
    ['[[Plan|shown', 'an alias being typed'],
    ['[x', 'a single bracket'],
  ])('stays closed for %j (%s)', (text) => {
    expect(matchWikiTrigger(text)).toBeNull();
  });
});

/** The editor's state with the cursor where "|" stands, the vault's notes given. */
function stateAt(marked: string): EditorState {
  const head = marked.indexOf('|');
  const state = EditorState.create({
    doc: marked.replace('|', ''),
    selection: EditorSelection.cursor(head),
    extensions: wikiMenuField,
  });
  return state.update({ effects: setNoteIndex.of(index) }).state;
}

function run(state: EditorState, ...commands: StateCommand[]): EditorState {
  for (const command of commands) {
    command({ state, dispatch: (tr: Transaction) => (state = tr.state) });
  }
  return state;
}

const marked = (state: EditorState) => {
  const head = state.selection.main.head;
  return state.doc.sliceString(0, head) + '|' + state.doc.sliceString(head);
};

describe('completing a note name after [[', () => {
  it.each([
    ['plain [[|', 'the newest', [], 'plain [[Plan]]|'],
    ['[[pan|', 'the match', [], '[[Pancakes]]|'],
    ['[[p|]] after', 'one down, over a closing ]]', [wikiMenuDown], '[[Pancakes]]| after'],
    ['[[p|', 'past the end', [wikiMenuDown, wikiMenuDown, wikiMenuDown], '[[old/Plan]]|'],
    ['[[p|', 'past the top', [wikiMenuDown, wikiMenuUp, wikiMenuUp], '[[Plan]]|'],
    ['x\n[[old/|\ny', 'by its folder', [], 'x\n[[old/Plan]]|\ny'],
  ])('%j, choosing %s', (start, _how, moves, expected) => {
    expect(marked(run(stateAt(start), ...moves, chooseHighlightedNote))).toBe(expected);
  });

  it('offers newest first and lists nothing once the name matches none', () => {
    expect(activeWikiMenu(stateAt('[[|'))?.entries.map((note) => note.link)).toEqual(['Plan', 'Pancakes', 'old/Plan']);
    const none = stateAt('[[zzz|');
    expect(activeWikiMenu(none)).toBeNull();
    expect(chooseHighlightedNote({ state: none, dispatch: () => {} })).toBe(false);
  });

  it('stays closed after Escape until the text changes, and lets Enter through meanwhile', () => {
    const dismissed = run(stateAt('[[pl|'), dismissWiki);
    expect(activeWikiMenu(dismissed)).toBeNull();
    expect(chooseHighlightedNote({ state: dismissed, dispatch: () => {} })).toBe(false);
    const typed = dismissed.update({ changes: { from: 4, insert: 'a' }, selection: { anchor: 5 } }).state;
    expect(activeWikiMenu(typed)?.query).toBe('pla');
  });

  it('follows a new listing while open, keeping the highlight on the list', () => {
    const state = run(stateAt('[[p|'), wikiMenuDown, wikiMenuDown);
    const fewer = state.update({ effects: setNoteIndex.of(buildNoteIndex('/v', [{ path: '/v/Plan.md' }])) }).state;
    expect(activeWikiMenu(fewer)).toMatchObject({ highlight: 0, entries: [{ link: 'Plan' }] });
  });
});
