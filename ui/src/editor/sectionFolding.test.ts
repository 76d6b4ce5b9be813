import { describe, expect, it } from 'vitest';
import { EditorState } from '@codemirror/state';
import { ensureSyntaxTree, foldable, syntaxTree } from '@codemirror/language';
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { markdownSupport } from './editorExtensions';

function part(i: number): string {
  const heading = i % 10 === 0 ? '# Chapter' : i % 3 === 0 ? '### Detail' : '## Part';
  return `${heading} ${i}\n\nWords of part ${i}, long enough to make the document grow.\n\n- a list\n  ## a heading in a list\n\n  more of the item\n\n> quoted\n\n`;
}

// Long enough to be parsed in sections; a closing line with a level-one heading ends the last chapter.
const doc = `# Title\n\nIntro\n\n${Array.from({ length: 200 }, (_, i) => part(i)).join('')}Setext title\n===\n\nlast words\n`;

function parsed(extension: ReturnType<typeof markdownSupport>): EditorState {
  const state = EditorState.create({ doc, extensions: extension });
  ensureSyntaxTree(state, state.doc.length, 1e9);
  // The finished tree reaches the state with its next transaction.
  return state.update({}).state;
}

describe('heading folds in a document parsed in sections', () => {
  it('fold every line as Markdown folds it in one piece', () => {
    const sectioned = parsed(markdownSupport());
    const whole = parsed(markdown({ base: markdownLanguage }));
    expect(syntaxTree(sectioned).topNode.firstChild?.name).toBe('Section');
    for (let n = 1; n <= sectioned.doc.lines; n++) {
      const line = sectioned.doc.line(n);
      expect(foldable(sectioned, line.from, line.to), `line ${n}: ${line.text}`).toEqual(foldable(whole, line.from, line.to));
    }
  });
});
