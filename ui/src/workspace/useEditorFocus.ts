import { useCallback, useEffect, useRef, useState, type MutableRefObject, type RefCallback } from 'react';
import type { EditorHandle } from '../editor/EditorPane';
import { pageHasEarlyKeys, takePageEarlyKeys } from './earlyKeys';

export interface EditorFocusWatch {
  /** Where the active editor's handle is kept, for the operations other panes call. */
  editor: MutableRefObject<EditorHandle | null>;
  /** The active tab: the editor is a new one whenever it changes. */
  activeId: string;
  /** Whether the view mode and focus mode show an editor at all. */
  editorShown: boolean;
  /** The palette or a dialog is open and keeps the keys for itself. */
  modalOpen: boolean;
}

export interface EditorFocus {
  /** To be passed as the editor's `ref`. */
  editorRef: RefCallback<EditorHandle>;
  /**
   * Gives the keyboard focus back to the active editor once it is drawn, unless
   * the palette or a dialog is open. For panels that took the focus and are
   * closing (the find panel, say); tab changes, the palette and dialogs
   * closing, and the editor coming into view do it by themselves.
   */
  focusEditor: () => void;
}

/**
 * Keeps the keyboard focus where the user types: in the editor at start, and
 * back in it after a new, switched or closed tab, a palette or dialog closed
 * with nowhere else to give the focus back to, or a switch to a view that
 * shows the editor again. Without it the focus is
 * left on the page's body and the next keys go nowhere.
 */
export function useEditorFocus({ editor, activeId, editorShown, modalOpen }: EditorFocusWatch): EditorFocus {
  const blocked = useRef(modalOpen);
  blocked.current = modalOpen;
  // Asked for but not yet given: a new tab's editor has no view in the
  // render that mounts it, only once its view is made a render or two later.
  // The first editor is asked for at start, so the user can type at once.
  const pending = useRef(true);
  const [request, setRequest] = useState(0);
  // Bumped to give the focus together with the keys typed while the page was starting.
  const [earlyRequest, setEarlyRequest] = useState(0);

  const tryFocus = useCallback(() => {
    if (!pending.current) return;
    if (blocked.current) {
      pending.current = false;
      takePageEarlyKeys();
      return;
    }
    const handle = editor.current;
    if (handle === null) return;
    // The find panel, opened from the palette, focuses its field as the
    // palette's close asks for the editor; whichever comes last must not be
    // the editor, or the query is typed into the document.
    if (document.activeElement?.closest('.find-panel')) {
      pending.current = false;
      return;
    }
    if (pageHasEarlyKeys()) setEarlyRequest((n) => n + 1);
    else if (handle.focus()) {
      pending.current = false;
      takePageEarlyKeys();
    }
  }, [editor]);

  const focusEditor = useCallback(() => {
    pending.current = true;
    setRequest((n) => n + 1);
  }, []);

  useEffect(tryFocus, [request, tryFocus]);

  // What the user typed while the page was starting goes where they meant it,
  // in the same task as the focus so that no later key can come between.
  useEffect(() => {
    if (earlyRequest === 0 || !pending.current || blocked.current) return;
    const handle = editor.current;
    if (!handle?.focus()) return;
    pending.current = false;
    const typed = takePageEarlyKeys();
    if (typed !== '') handle.insertAtCursor(typed);
  }, [earlyRequest, editor]);

  const editorRef = useCallback<RefCallback<EditorHandle>>(
    (handle) => {
      editor.current = handle;
      tryFocus();
    },
    [editor, tryFocus],
  );

  const target = `${activeId}\n${editorShown && !modalOpen}`;
  const previous = useRef(target);
  const previousId = useRef(activeId);
  const wasModal = useRef(modalOpen);
  useEffect(() => {
    const modalClosed = wasModal.current && !modalOpen;
    const sameTab = previousId.current === activeId;
    wasModal.current = modalOpen;
    previousId.current = activeId;
    if (previous.current === target) return;
    previous.current = target;
    // A closed dialog has handed the focus back to where it was opened from
    // (a toolbar button, a tab); the editor takes it only when that is gone.
    if (editorShown && modalClosed && sameTab && document.activeElement && document.activeElement !== document.body) {
      pending.current = false;
      takePageEarlyKeys();
    } else if (editorShown && !modalOpen) focusEditor();
    else {
      pending.current = false;
      // Started without an editor on screen: keys typed meanwhile had no place.
      takePageEarlyKeys();
    }
  }, [target, editorShown, modalOpen, focusEditor]);

  return { editorRef, focusEditor };
}
