import type MarkdownIt from 'markdown-it';

const CHECKBOX_START = '<input class="task-list-item-checkbox"';

/**
 * The task-list plug-in writes its checkbox with no space before `type`
 * (`checked=""type="checkbox"`), which browsers forgive but which is not
 * valid HTML; exported files must be. This rewrites each box it made.
 */
export function taskCheckboxes(md: MarkdownIt): void {
  md.core.ruler.after('github-task-lists', 'task_checkboxes', (state) => {
    for (const token of state.tokens) {
      if (token.type !== 'inline' || !token.children) continue;
      const box = token.children[0];
      if (box?.type !== 'html_inline' || !box.content.startsWith(CHECKBOX_START)) continue;
      const checked = box.content.includes(' checked=""');
      box.content = `${CHECKBOX_START}${checked ? ' checked=""' : ''} type="checkbox">`;
    }
  });
}
