import { describe, expect, it } from 'vitest';
import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { ensureSyntaxTree, indentUnit, syntaxTree } from '@codemirror/language';
import { insertNewlineContinueMarkup } from '@codemirror/lang-markdown';
import { basicSetupFlags, editorExtensions, type EditorConfig } from './editorExtensions';

const config: EditorConfig = {
  isDark: true,
  focusMode: false,
  typewriter: false,
  wysiwyg: false,
  fontFamily: 'inter',
  fontSize: 16,
  lineHeight: 1.75,
  tabSize: 4,
  showLineNumbers: true,
  spellCheck: false,
  wordWrap: true,
};

function stateWith(overrides: Partial<EditorConfig>, doc = ''): EditorState {
  return EditorState.create({ doc, extensions: editorExtensions({ ...config, ...overrides }, null, () => {}) });
}

/** The content attributes as the view would merge them: later values win. */
function contentAttributes(state: EditorState): Record<string, string> {
  const merged: Record<string, string> = {};
  for (const attrs of state.facet(EditorView.contentAttributes)) {
    if (typeof attrs === 'function') continue;
    for (const [name, value] of Object.entries(attrs)) {
      merged[name] = name === 'class' && merged.class ? `${merged.class} ${value}` : value;
    }
  }
  return merged;
}

describe('basicSetupFlags', () => {
  it.each([
    [true, false, true],
    [false, false, false],
    [true, true, false],
    [false, true, false],
  ])('line numbers %s, focus mode %s: gutters %s', (showLineNumbers, focusMode, gutters) => {
    expect(basicSetupFlags({ showLineNumbers, focusMode })).toEqual({
      lineNumbers: gutters,
      foldGutter: gutters,
      highlightActiveLine: true,
      highlightActiveLineGutter: true,
      autocompletion: false,
      searchKeymap: true,
    });
  });
});

describe('editorExtensions', () => {
  it.each([2, 4, 8])('draws tabs %i wide and keeps the two-space indentation unit', (tabSize) => {
    const state = stateWith({ tabSize });
    expect(state.tabSize).toBe(tabSize);
    expect(state.facet(indentUnit)).toBe('  ');
  });

  it.each([
    [true, 'true'],
    [false, 'false'],
  ])('spell check %s sets the spellcheck attribute to %j', (spellCheck, attribute) => {
    expect(contentAttributes(stateWith({ spellCheck })).spellcheck).toBe(attribute);
  });

  it.each([
    [true, true],
    [false, false],
  ])('word wrap %s wraps lines: %s', (wordWrap, wraps) => {
    expect((contentAttributes(stateWith({ wordWrap })).class ?? '').includes('cm-lineWrapping')).toBe(wraps);
  });

  it.each([
    ['a table', '| a | b |\n|---|---|\n| 1 | 2 |\n', 'Table'],
    ['strikethrough', 'some ~~gone~~ text\n', 'Strikethrough'],
    ['a task list', '- [ ] todo\n', 'Task'],
    ['an autolink', 'see https://example.com here\n', 'URL'],
  ])('parses %s with the GFM grammar', (_what, doc, node) => {
    const state = stateWith({}, doc);
    const names = new Set<string>();
    ensureSyntaxTree(state, state.doc.length, 5000)!.iterate({ enter: (n) => void names.add(n.name) });
    expect(names).toContain(node);
  });

  it('continues a list on Enter deep inside a long document, past the first section', () => {
    const part = (i: number) => `## Part ${i}\n\nSome words for part ${i}.\n\n- item ${i}\n\n`;
    const doc = Array.from({ length: 300 }, (_, i) => part(i)).join('');
    let state = stateWith({}, doc);
    ensureSyntaxTree(state, state.doc.length, 5000);
    const at = doc.indexOf('- item 250') + '- item 250'.length;
    state = state.update({ selection: { anchor: at } }).state;
    expect(syntaxTree(state).topNode.firstChild?.name).toBe('Section');
    const run = (command: typeof insertNewlineContinueMarkup) => {
      command({ state, dispatch: (tr) => void (state = tr.state) });
    };
    run(insertNewlineContinueMarkup);
    expect(state.doc.sliceString(at, at + 3)).toBe('\n- ');
  });
});
