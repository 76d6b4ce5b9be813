import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { ensureSyntaxTree } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { linkAt } from './linkClick';

/** `|` marks where the click lands; it is not part of the text. */
function addressAt(marked: string): string | undefined {
  const pos = marked.indexOf('|');
  const state = EditorState.create({ doc: marked.replace('|', ''), extensions: markdown({ base: markdownLanguage }) });
  ensureSyntaxTree(state, state.doc.length, 5000);
  return linkAt(state, pos);
}

describe('linkAt', () => {
  it.each([
    ['see [ot|her](other.md#top) now', 'other.md#top'],
    ['see [other](oth|er.md) now', 'other.md'],
    ['![pi|c](assets/pic.png)', 'assets/pic.png'],
    ['mail <https://exa|mple.com>', 'https://example.com'],
    ['go https://exa|mple.com today', 'https://example.com'],
    ['[a](my%20no|te.md "title")', 'my%20note.md'],
  ])('%s', (marked, address) => {
    expect(addressAt(marked)).toBe(address);
  });

  it.each(['plain te|xt', '# Head|ing', '[dangling|]'])('%s has none', (marked) => {
    expect(addressAt(marked)).toBeUndefined();
  });
});
