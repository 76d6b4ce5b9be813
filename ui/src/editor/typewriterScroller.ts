import type { Extension } from '@codemirror/state';
import { EditorView, ViewPlugin, type ViewUpdate } from '@codemirror/view';
import { glideOrJump } from '../base/reducedMotion';

/** Scroll offset that puts a line block of this top and height in the middle of the scroller. */
function typewriterScrollTop(blockTop: number, blockHeight: number, visibleHeight: number): number {
  return blockTop - visibleHeight / 2 + blockHeight / 2;
}

/** Keeps the cursor's line in the vertical middle of the editor after every change or movement. */
export function typewriterScroller(): Extension {
  return ViewPlugin.define((view) => new TypewriterScroller(view));
}

class TypewriterScroller {
  constructor(private readonly view: EditorView) {}

  update(update: ViewUpdate) {
    if (!update.docChanged && !update.selectionSet) return;
    // Line heights are only reliable in the measure phase; writing the scroll
    // position there also keeps it out of the middle of an update.
    this.view.requestMeasure({
      key: this,
      read: (view) => {
        const block = view.lineBlockAt(view.state.selection.main.head);
        return typewriterScrollTop(block.top, block.height, view.scrollDOM.clientHeight);
      },
      write: (top, view) => {
        // The library may still nudge the cursor into view after this write in
        // the same frame, and an instant scroll cancels a smooth one; start ours
        // a frame later so it wins.
        requestAnimationFrame(() => view.scrollDOM.scrollTo({ top, behavior: glideOrJump() }));
      },
    });
  }
}
