import { syntaxTree } from '@codemirror/language';
import type { EditorState, Extension } from '@codemirror/state';
import type { SyntaxNode } from '@lezer/common';
import { EditorView } from '@codemirror/view';

/**
 * The address of the link or picture written at `pos`: `[text](address)`,
 * `![alt](address)`, `<address>` or a bare web address; undefined elsewhere.
 */
export function linkAt(state: EditorState, pos: number): string | undefined {
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(pos, 1); node; node = node.parent) {
    if (node.name === 'Link' || node.name === 'Image' || node.name === 'Autolink') {
      const url = node.getChild('URL');
      return url ? state.sliceDoc(url.from, url.to) : undefined;
    }
    if (node.name === 'URL') return state.sliceDoc(node.from, node.to);
  }
  return undefined;
}

/**
 * Ctrl+click (Cmd+click on a Mac) on a link follows it instead of adding a
 * cursor; a plain click still just places the cursor in the link's text.
 */
export function linkClick(open: (address: string) => void): Extension {
  return EditorView.domEventHandlers({
    mousedown(event, view) {
      if (event.button !== 0 || !(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return false;
      const pos = view.posAtCoords({ x: event.clientX, y: event.clientY });
      if (pos === null) return false;
      const address = linkAt(view.state, pos);
      if (address === undefined) return false;
      event.preventDefault();
      open(address.trim().replace(/^<|>$/g, ''));
      return true;
    },
  });
}
