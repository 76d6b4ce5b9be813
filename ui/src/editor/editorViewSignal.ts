import { useSyncExternalStore } from 'react';
import type { EditorView } from '@codemirror/view';

/**
 * The live view of the active editor, with word of each change. An editor's
 * view exists only from its first layout on and is replaced on every switch
 * of tabs; panels that act on it read it here instead of keeping one.
 */
export class EditorViewSignal {
  private view: EditorView | null = null;
  private readonly listeners = new Set<() => void>();

  /** The view now shown, or null while there is none. */
  readonly current = (): EditorView | null => this.view;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /**
   * Called by an editor once its view exists. The returned function withdraws
   * it; it changes nothing once a newer view has taken its place, so the order
   * in which an old editor goes and a new one arrives does not matter.
   */
  attach(view: EditorView): () => void {
    this.set(view);
    return () => {
      if (this.view === view) this.set(null);
    };
  }

  private set(view: EditorView | null): void {
    if (this.view === view) return;
    this.view = view;
    for (const listener of [...this.listeners]) listener();
  }
}

/** The signal's view, re-rendering the caller when it changes. */
export function useEditorView(signal: EditorViewSignal): EditorView | null {
  return useSyncExternalStore(signal.subscribe, signal.current);
}
