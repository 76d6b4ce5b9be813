import { describe, expect, it } from 'vitest';
import { EditorSelection, EditorState } from '@codemirror/state';
import { filterSlashCommands, slashCommands, slashInsertionSpec, type SlashCommand } from './slashCommands';

const entry = (id: string): SlashCommand => slashCommands.find((command) => command.id === id)!;
const labels = (query: string) => filterSlashCommands(query).map((command) => command.label);

describe('the insert table', () => {
  it('lists the eighteen entries in menu order', () => {
    expect(slashCommands.map((command) => command.id)).toEqual([
      'h1', 'h2', 'h3', 'bold', 'italic', 'quote', 'code', 'codeblock', 'list',
      'numbered', 'task', 'table', 'hr', 'link', 'image', 'mermaid', 'math', 'math-inline',
    ]);
  });

  // Length and where the cursor lands, checked on the text around the cursor.
  it.each([
    ['h1', 2, '# ', ''],
    ['h2', 3, '## ', ''],
    ['h3', 4, '### ', ''],
    ['bold', 13, '**bold text', '**'],
    ['italic', 13, '*italic text', '*'],
    ['quote', 2, '> ', ''],
    ['code', 6, '`code', '`'],
    ['codeblock', 10, '```js\n', '\n```'],
    ['list', 2, '- ', ''],
    ['numbered', 3, '1. ', ''],
    ['task', 6, '- [ ] ', ''],
    ['table', 57, '| Column 1 | Column 2 | Column 3 |\n|---|---|---|\n', '| | | |\n'],
    ['hr', 5, '\n---\n', ''],
    ['link', 16, '[text](https://', ')'],
    ['image', 16, '![alt](https://', ')'],
    ['mermaid', 33, '```mermaid\ngraph LR\n  A ', '--> B\n```'],
    ['math', 6, '$$\n', '\n$$'],
    ['math-inline', 3, '$x', '$'],
  ])('%s inserts %i characters with the cursor between %j and %j', (id, length, before, after) => {
    const { insert, cursorOffset } = entry(id);
    expect(insert.length).toBe(length);
    const cursor = insert.length - cursorOffset;
    expect([insert.slice(0, cursor), insert.slice(cursor)]).toEqual([before, after]);
  });
});

describe('filterSlashCommands', () => {
  it.each([
    ['', ['Heading 1', 'Heading 2', 'Heading 3', 'Bold', 'Italic', 'Quote', 'Inline code', 'Code block', 'Bullet list', 'Numbered list']],
    ['h', ['Heading 1', 'Heading 2', 'Heading 3', 'Task list', 'Divider', 'Link', 'Math block', 'Inline math']],
    ['math', ['Math block', 'Inline math']],
    ['1', ['Heading 1']],
    ['x', ['Bold', 'Italic', 'Task list', 'Math block', 'Inline math']],
    // Lower-cased and trimmed before matching; ids match by their start only.
    ['  MATH ', ['Math block', 'Inline math']],
    ['codeb', ['Code block']],
    ['ode', ['Inline code', 'Code block']],
    ['zz', []],
  ])('query %j lists %j', (query, expected) => {
    expect(labels(query)).toEqual(expected);
  });

  it('shows at most ten of a longer list', () => {
    // "e" is in more than ten labels and descriptions.
    expect(slashCommands.filter((c) => `${c.label} ${c.description}`.toLowerCase().includes('e')).length).toBeGreaterThan(10);
    expect(labels('e')).toHaveLength(10);
  });
});

describe('slashInsertionSpec', () => {
  const insertAt = (doc: string, start: number, head: number, id: string) => {
    const state = EditorState.create({ doc, selection: EditorSelection.cursor(head) });
    const after = state.update(slashInsertionSpec(state, start, entry(id))).state;
    const cursor = after.selection.main;
    return `${after.doc.sliceString(0, cursor.head)}|${after.doc.sliceString(cursor.head)}`;
  };

  it.each([
    ['/tab', 0, 4, 'table', '| Column 1 | Column 2 | Column 3 |\n|---|---|---|\n|| | | |\n'],
    ['word /b rest', 5, 7, 'bold', 'word **bold text|** rest'],
    ['/h1', 0, 3, 'h1', '# |'],
    ['/', 0, 1, 'codeblock', '```js\n|\n```'],
    ['/mer', 0, 4, 'mermaid', '```mermaid\ngraph LR\n  A |--> B\n```'],
  ])('%j (slash at %i, cursor at %i) with %s gives %j', (doc, start, head, id, expected) => {
    expect(insertAt(doc, start, head, id)).toBe(expected);
  });
});
