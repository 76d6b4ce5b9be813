import { EditorState, type ChangeSpec, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { withLineBreaks, type LineBreak } from '../base/lineEndings';

/**
 * Makes the editor keep a document's own line break. By default the editor
 * splits lines at any break and writes "\n" between them, so a CRLF file came
 * back with LF endings: never clean again after an edit and its undo, and
 * rewritten whole on save. With the document's break the editor reads and
 * writes that one; text arriving with other breaks (pasted, dropped or
 * inserted by a command) has them turned into it, so no line holds a stray
 * break character.
 */
export function documentLineBreak(lineBreak: LineBreak): Extension {
  // The default reads every kind and writes "\n", which is right for an LF document.
  if (lineBreak === '\n') return [];
  return [
    EditorState.lineSeparator.of(lineBreak),
    EditorView.clipboardInputFilter.of((text) => withLineBreaks(text, lineBreak)),
    EditorState.transactionFilter.of((tr) => {
      if (!tr.docChanged) return tr;
      const fixes: ChangeSpec[] = [];
      tr.changes.iterChanges((_fromA, _toA, fromB, _toB, inserted) => {
        let lineStart = fromB;
        for (let lines = inserted.iterLines(); !lines.next().done; ) {
          // A stray break is one character, as is the line break that takes its place: nothing moves.
          for (const stray of lines.value.matchAll(/[\r\n]/g)) {
            fixes.push({ from: lineStart + stray.index, to: lineStart + stray.index + 1, insert: lineBreak });
          }
          lineStart += lines.value.length + 1;
        }
      });
      return fixes.length === 0 ? tr : [tr, { changes: fixes, sequential: true }];
    }),
  ];
}
