import { useEffect } from 'react';
import type { EditorView } from '@codemirror/view';
import { scrollRatio } from './scrollRatio';

/**
 * Reports the editor's scroll ratio on every scroll of its scroller, through
 * a passive listener, and once when it starts: an editor for another
 * document starts at its own place, not where the last one was.
 */
export function useScrollReporter(view: EditorView | null, onScroll: ((ratio: number) => void) | undefined): void {
  useEffect(() => {
    if (!view || !onScroll) return;
    const scroller = view.scrollDOM;
    const listener = () => onScroll(scrollRatio(scroller.scrollTop, scroller.scrollHeight, scroller.clientHeight));
    scroller.addEventListener('scroll', listener, { passive: true });
    listener();
    return () => scroller.removeEventListener('scroll', listener);
  }, [view, onScroll]);
}
