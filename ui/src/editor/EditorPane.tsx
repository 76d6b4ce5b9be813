import { forwardRef } from 'react';
import type { EditorView } from '@codemirror/view';
import type { Settings } from '../shell/settings';

/** Operations other panes use to drive the editor. */
export interface EditorHandle {
  jumpToLine(lineIndex: number): void;
  insertAtCursor(text: string, cursorOffset?: number): void;
  focus(): void;
  getView(): EditorView | null;
  openFindPanel(): void;
  closeFindPanel(): void;
}

export interface CursorPosition {
  line: number;
  col: number;
}

export interface EditorPaneProps {
  value: string;
  onChange: (text: string) => void;
  isDark: boolean;
  settings: Settings;
  onScroll?: (ratio: number) => void;
  onCursor?: (cursor: CursorPosition) => void;
  focusMode: boolean;
  typewriter: boolean;
  wysiwyg: boolean;
}

// Placeholder until the CodeMirror pane lands; renders nothing.
export const EditorPane = forwardRef<EditorHandle, EditorPaneProps>(function EditorPane() {
  return null;
});
