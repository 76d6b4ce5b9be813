import { isolateHistory } from '@codemirror/commands';
import type { EditorState, TransactionSpec } from '@codemirror/state';
import type { IconName } from '../base/Icon';

/** One snippet of the slash menu. */
export interface SlashCommand {
  id: string;
  label: string;
  description: string;
  icon: IconName;
  insert: string;
  /** How many characters before the end of `insert` the cursor ends up. */
  cursorOffset: number;
}

const fence = '```';

/** The menu's entries, in the menu's order. */
export const slashCommands: readonly SlashCommand[] = [
  { id: 'h1', label: 'Heading 1', description: 'Large section title', icon: 'outline', insert: '# ', cursorOffset: 0 },
  { id: 'h2', label: 'Heading 2', description: 'Medium section title', icon: 'outline', insert: '## ', cursorOffset: 0 },
  { id: 'h3', label: 'Heading 3', description: 'Subsection', icon: 'outline', insert: '### ', cursorOffset: 0 },
  { id: 'bold', label: 'Bold', description: 'Make text bold', icon: 'edit', insert: '**bold text**', cursorOffset: 2 },
  { id: 'italic', label: 'Italic', description: 'Make text italic', icon: 'edit', insert: '*italic text*', cursorOffset: 1 },
  { id: 'quote', label: 'Quote', description: 'Blockquote', icon: 'edit', insert: '> ', cursorOffset: 0 },
  { id: 'code', label: 'Inline code', description: 'Monospace inline', icon: 'edit', insert: '`code`', cursorOffset: 1 },
  { id: 'codeblock', label: 'Code block', description: 'Fenced code block', icon: 'edit', insert: `${fence}js\n\n${fence}`, cursorOffset: 4 },
  { id: 'list', label: 'Bullet list', description: 'Unordered list', icon: 'list', insert: '- ', cursorOffset: 0 },
  { id: 'numbered', label: 'Numbered list', description: 'Ordered list', icon: 'list', insert: '1. ', cursorOffset: 0 },
  { id: 'task', label: 'Task list', description: 'Checkbox to-do', icon: 'check', insert: '- [ ] ', cursorOffset: 0 },
  {
    id: 'table',
    label: 'Table',
    description: '3-column markdown table',
    icon: 'outline',
    insert: '| Column 1 | Column 2 | Column 3 |\n|---|---|---|\n| | | |\n',
    cursorOffset: 8,
  },
  { id: 'hr', label: 'Divider', description: 'Horizontal rule', icon: 'edit', insert: '\n---\n', cursorOffset: 0 },
  { id: 'link', label: 'Link', description: 'Hyperlink', icon: 'edit', insert: '[text](https://)', cursorOffset: 1 },
  { id: 'image', label: 'Image', description: 'Inline image', icon: 'edit', insert: '![alt](https://)', cursorOffset: 1 },
  {
    id: 'mermaid',
    label: 'Mermaid diagram',
    description: 'Flow / sequence / class diagrams',
    icon: 'edit',
    insert: `${fence}mermaid\ngraph LR\n  A --> B\n${fence}`,
    cursorOffset: 9,
  },
  { id: 'math', label: 'Math block', description: 'LaTeX equation', icon: 'edit', insert: '$$\n\n$$', cursorOffset: 3 },
  { id: 'math-inline', label: 'Inline math', description: 'Inline LaTeX', icon: 'edit', insert: '$x$', cursorOffset: 1 },
];

/** The menu shows no more than this many entries; the query narrows the rest in. */
export const shownEntries = 10;

/**
 * The entries a query lists, in table order: those whose label or description
 * contains it, or whose id starts with it (all compared in lower case).
 */
export function filterSlashCommands(query: string): SlashCommand[] {
  const wanted = query.trim().toLowerCase();
  const listed = wanted
    ? slashCommands.filter(
        (entry) =>
          entry.label.toLowerCase().includes(wanted) ||
          entry.description.toLowerCase().includes(wanted) ||
          entry.id.toLowerCase().startsWith(wanted),
      )
    : slashCommands;
  return listed.slice(0, shownEntries);
}

/**
 * Replaces the trigger (from its "/" at `start` up to the main cursor) with the
 * entry's text in one change, leaving a single cursor where the entry says.
 * The change is an undo step of its own, so undoing it brings back the typed
 * trigger rather than taking the typing with it.
 */
export function slashInsertionSpec(state: EditorState, start: number, entry: SlashCommand): TransactionSpec {
  const head = state.selection.main.head;
  // A trigger left behind by an edit elsewhere must not reach past the cursor.
  const from = Math.min(start, head);
  const back = Math.min(Math.max(entry.cursorOffset ?? 0, 0), entry.insert.length);
  return {
    changes: { from, to: head, insert: entry.insert },
    selection: { anchor: from + entry.insert.length - back },
    scrollIntoView: true,
    userEvent: 'input',
    annotations: isolateHistory.of('full'),
  };
}
