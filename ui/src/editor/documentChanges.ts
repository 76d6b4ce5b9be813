import type { Extension } from '@codemirror/state';
import { ViewPlugin, type EditorView, type ViewUpdate } from '@codemirror/view';

type Listener = (update: ViewUpdate) => void;

/**
 * Lets code outside the editor hear of its text changes without adding an
 * extension: the wrapper replaces the whole configuration on every change of
 * settings, which would drop a listener appended to it, while a plugin
 * instance outlives a reconfiguration that keeps the plugin.
 */
const changeListeners = ViewPlugin.fromClass(
  class {
    readonly listeners = new Set<Listener>();

    update(update: ViewUpdate) {
      if (!update.docChanged) return;
      for (const listener of this.listeners) listener(update);
    }
  },
);

export function documentChanges(): Extension {
  return changeListeners;
}

/** Calls `listener` after each change of the view's text, until the returned function is called. */
export function onDocumentChange(view: EditorView, listener: Listener): () => void {
  const plugin = view.plugin(changeListeners);
  if (!plugin) return () => {};
  plugin.listeners.add(listener);
  return () => plugin.listeners.delete(listener);
}
