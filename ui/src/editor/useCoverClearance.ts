import { useLayoutEffect, type RefObject } from 'react';
import type { EditorView } from '@codemirror/view';
import { setCoveredTop } from './coveredTop';

/** Space between the top of the text's scroll area and the panel, and between the panel and the text. */
const panelGap = 8;

/**
 * While `open`, keeps the floating `panel` just under the editor's own top
 * panels (its search panel, say), so neither hides the other, and tells the
 * editor how much of its text the panel covers. Both follow every change of
 * size of the panel and of the editor's scroll area, which is what opening
 * or closing the editor's top panels changes.
 */
export function useCoverClearance(panel: RefObject<HTMLElement | null>, view: EditorView | null, open: boolean): void {
  useLayoutEffect(() => {
    const element = panel.current;
    if (!open || !view || !element || typeof ResizeObserver === 'undefined') return;
    let covered = 0;
    const cover = (next: number) => {
      if (next === covered) return;
      const scroller = view.scrollDOM;
      // The text moves down by what the panel covers; a scrolled text is
      // scrolled as far, so the lines the user was reading stay where they were.
      const keepLines = scroller.scrollTop > 0;
      view.dispatch({ effects: setCoveredTop.of(next) });
      if (keepLines) scroller.scrollTop += next - covered;
      covered = next;
    };
    const place = () => {
      const container = element.offsetParent;
      if (!container) return;
      const scrollerTop = view.scrollDOM.getBoundingClientRect().top - container.getBoundingClientRect().top;
      element.style.top = `${Math.max(scrollerTop, 0) + panelGap}px`;
      cover(panelGap + element.offsetHeight + panelGap);
    };
    const observer = new ResizeObserver(place);
    observer.observe(element);
    observer.observe(view.scrollDOM);
    place();
    return () => {
      observer.disconnect();
      element.style.top = '';
      cover(0);
    };
  }, [panel, view, open]);
}
