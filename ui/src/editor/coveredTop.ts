import { StateEffect, StateField, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';

/** How far down from the top of the text a panel floating over it reaches, in pixels; 0 when none does. */
export const setCoveredTop = StateEffect.define<number>();

const coveredTopField = StateField.define<number>({
  create: () => 0,
  update(covered, tr) {
    for (const effect of tr.effects) if (effect.is(setCoveredTop)) covered = effect.value;
    return covered;
  },
});

/**
 * Keeps the text clear of a panel floating over its top: the text starts
 * below the panel (so even the first line can be seen), and a match or cursor
 * scrolled into view stops below it instead of behind it. The extra space is
 * published as --editor-covered-top, which the pane's padding adds.
 */
export function coveredTop(): Extension {
  return [
    coveredTopField,
    EditorView.scrollMargins.of((view) => {
      const top = view.state.field(coveredTopField);
      return top > 0 ? { top } : null;
    }),
    EditorView.editorAttributes.compute([coveredTopField], (state): Record<string, string> => {
      const top = state.field(coveredTopField);
      return top > 0 ? { style: `--editor-covered-top: ${top}px` } : {};
    }),
  ];
}
