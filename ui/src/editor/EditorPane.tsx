import { forwardRef, startTransition, useCallback, useEffect, useImperativeHandle, useMemo, useState } from 'react';
import CodeMirror from '@uiw/react-codemirror';
import { oneDark } from '@codemirror/theme-one-dark';
import { closeSearchPanel, openSearchPanel } from '@codemirror/search';
import type { EditorView } from '@codemirror/view';
import type { Settings } from '../settings/settings';
import { lineBreakOf, withLineBreaks } from '../base/lineEndings';
import { changeReporter, type ChangeMemo } from './changeReporter';
import { documentLineBreak } from './documentLineBreak';
import { basicSetupFlags, editorExtensions } from './editorExtensions';
import { insertAtCursorSpec, jumpToLineSpec } from './editorOperations';
import type { EditorViewSignal } from './editorViewSignal';
import type { CursorPosition } from './cursorReporter';
import { flushReports, reportAfterPaint } from './reportAfterPaint';
import type { SlashCommand } from './slashCommands';
import { chooseSlashEntry } from './slashMenuKeys';
import { setSlashHighlight } from './slashTrigger';
import { SlashMenu } from './SlashMenu';
import { useLatest } from './useLatest';
import { useScrollReporter } from './useScrollReporter';
import { useSlashTrigger } from './useSlashTrigger';
import { useValueSync } from './useValueSync';
import './editor.css';

const slashRefocusDelayMs = 10;

/** Operations other panes use to drive the editor. */
export interface EditorHandle {
  jumpToLine(lineIndex: number): void;
  insertAtCursor(text: string, cursorOffset?: number): void;
  /** Puts the keyboard focus in the text; false while the editor is not drawn yet. */
  focus(): boolean;
  getView(): EditorView | null;
  openFindPanel(): void;
  closeFindPanel(): void;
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
  /** Told of this editor's view once it exists, and when it goes. */
  viewSignal?: EditorViewSignal;
}

/**
 * The source editor of one document for its whole life (the workspace keys it
 * by tab). Text changes, the cursor and the scroll position go out through the
 * callbacks; the text comes back in through `value`.
 */
export const EditorPane = forwardRef<EditorHandle, EditorPaneProps>(function EditorPane(props, ref) {
  const { value, isDark, settings, focusMode, typewriter, wysiwyg } = props;
  const [view, setView] = useState<EditorView | null>(null);
  // The wrapper only ever sees the first text: keeping in step with `value`
  // afterwards is done here, so an echo of typed text costs no comparison.
  // The document starts from `initialState`, read with its own line break;
  // the wrapper's `value` is that text as the document writes it with "\n",
  // which is what the wrapper compares it with once mounted (a CRLF `value`
  // would make it replace the document with itself).
  const [initial] = useState(() => ({
    state: { json: { doc: value, selection: { ranges: [{ anchor: 0, head: 0 }], main: 0 } } },
    value: withLineBreaks(value, '\n'),
  }));
  // The document keeps the line break it was opened with for the editor's life.
  const [lineBreak] = useState(() => documentLineBreak(lineBreakOf(value)));
  const [memo] = useState<ChangeMemo>(() => ({ lastReported: value, lastLocalChangeAt: -Infinity }));
  const slash = useSlashTrigger();
  // Text typed just before the editor goes (its view hidden, say) is still handed out.
  useEffect(() => () => flushReports(), []);

  // Callbacks are read through refs so a new callback identity on every
  // render of the host never reconfigures the editor.
  const onChange = useLatest(props.onChange);
  const onCursor = useLatest(props.onCursor);
  const listensForCursor = props.onCursor !== undefined;
  // The cursor, like the text, goes out once the key's frame is painted, the
  // last position of the frame's keys only.
  const [reportCursor] = useState(() => {
    let latest: CursorPosition | undefined;
    const flush = () => {
      const cursor = latest;
      latest = undefined;
      if (cursor) startTransition(() => onCursor.current?.(cursor));
    };
    return (cursor: CursorPosition) => {
      latest = cursor;
      reportAfterPaint(flush, false);
    };
  });

  const { editorFontFamily, editorFontSize, editorLineHeight, editorTabSize, showLineNumbers, spellCheck, wordWrap } =
    settings;
  const extensions = useMemo(
    () => [
      lineBreak,
      // What the text changes in the workspace (marks, counts, the preview) is
      // rendered in pieces that give way to the next key.
      changeReporter(memo, (text) => startTransition(() => onChange.current(text))),
      ...editorExtensions(
        {
          isDark,
          focusMode,
          typewriter,
          wysiwyg,
          fontFamily: editorFontFamily,
          fontSize: editorFontSize,
          lineHeight: editorLineHeight,
          tabSize: editorTabSize,
          showLineNumbers,
          spellCheck,
          wordWrap,
        },
        listensForCursor ? reportCursor : null,
        slash.report,
      ),
    ],
    [
      lineBreak,
      memo,
      onChange,
      reportCursor,
      listensForCursor,
      slash.report,
      isDark,
      focusMode,
      typewriter,
      wysiwyg,
      editorFontFamily,
      editorFontSize,
      editorLineHeight,
      editorTabSize,
      showLineNumbers,
      spellCheck,
      wordWrap,
    ],
  );
  const setup = useMemo(() => basicSetupFlags({ showLineNumbers, focusMode }), [showLineNumbers, focusMode]);

  // Typing re-renders the pane with every keystroke; the wrapper only needs to
  // render again when its configuration changes.
  const editor = useMemo(
    () => (
      <CodeMirror
        initialState={initial.state}
        value={initial.value}
        height="100%"
        theme={isDark ? oneDark : 'light'}
        basicSetup={setup}
        extensions={extensions}
        onCreateEditor={(created) => setView(created)}
      />
    ),
    [initial, isDark, setup, extensions],
  );

  useValueSync(view, value, memo);
  useScrollReporter(view, props.onScroll);

  const { viewSignal } = props;
  useEffect(() => (view && viewSignal ? viewSignal.attach(view) : undefined), [view, viewSignal]);

  const { trigger } = slash;
  // The pointer's choices go through the editor's state like the keys'.
  const selectSlashCommand = useCallback(
    (entry: SlashCommand) => {
      if (!view || !chooseSlashEntry(view.state, entry, (tr) => view.dispatch(tr))) return;
      // A click on the menu may have taken the focus away.
      setTimeout(() => view.focus(), slashRefocusDelayMs);
    },
    [view],
  );
  const highlightSlashCommand = useCallback(
    (index: number) => view?.dispatch({ effects: setSlashHighlight.of(index) }),
    [view],
  );

  useImperativeHandle(
    ref,
    () => ({
      jumpToLine(lineIndex) {
        if (!view) return;
        view.dispatch(jumpToLineSpec(view.state, lineIndex));
        view.focus();
      },
      insertAtCursor(text, cursorOffset = 0) {
        if (!view) return;
        view.dispatch(insertAtCursorSpec(view.state, text, cursorOffset));
        view.focus();
      },
      focus() {
        if (!view) return false;
        view.focus();
        // Not `view.hasFocus`, which is false too while another window has the
        // keyboard: the text is where the keys go once this window has it again.
        return view.root.activeElement === view.contentDOM;
      },
      getView: () => view,
      openFindPanel() {
        if (view) openSearchPanel(view);
      },
      closeFindPanel() {
        if (view) closeSearchPanel(view);
      },
    }),
    [view],
  );

  const classes = ['editor-pane'];
  if (focusMode) classes.push('editor-focus');
  if (typewriter) classes.push('editor-typewriter');
  if (wysiwyg) classes.push('editor-wysiwyg');
  return (
    <div className={classes.join(' ')}>
      {editor}
      <SlashMenu
        open={trigger.open}
        query={trigger.query}
        position={trigger.position}
        highlight={trigger.highlight}
        onSelect={selectSlashCommand}
        onHighlight={highlightSlashCommand}
      />
    </div>
  );
});
