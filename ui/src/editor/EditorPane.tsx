import { forwardRef, startTransition, useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState } from 'react';
import CodeMirror from '@uiw/react-codemirror';
import { oneDark } from '@codemirror/theme-one-dark';
import { EditorView } from '@codemirror/view';
import type { Settings } from '../settings/settings';
import { lineBreakOf, withLineBreaks } from '../base/lineEndings';
import { changeReporter, editBetween, flushChanges } from './changeReporter';
import type { TextEdit } from './editLog';
import { documentLineBreak } from './documentLineBreak';
import { basicSetupFlags, editorExtensions } from './editorExtensions';
import { insertAtCursorSpec, insertPastedSpec, jumpToLineSpec } from './editorOperations';
import { imagePaste } from './imagePaste';
import { linkClick } from './linkClick';
import type { EditorViewSignal } from './editorViewSignal';
import type { CursorPosition } from './cursorReporter';
import { PaintedReport } from './reportAfterPaint';
import type { SlashCommand } from './slashCommands';
import { chooseSlashEntry } from './slashMenuKeys';
import { setSlashHighlight } from './slashTrigger';
import { SlashMenu } from './SlashMenu';
import { WikiMenu } from './WikiMenu';
import { chooseWikiEntry, setNoteIndex, setWikiHighlight, wikiCompletion, type WikiMenuReport } from './wikiCompletion';
import type { IndexedNote, NoteIndex } from '../base/noteIndex';
import { useLatest } from './useLatest';
import { useScrollReporter } from './useScrollReporter';
import { useSlashTrigger } from './useSlashTrigger';
import { replaceText } from './textReplacement';
import { useVimKeys } from './useVimKeys';
import type { VimHooks } from './vimKeys';
import './editor.css';

const slashRefocusDelayMs = 10;

/** Operations other panes use to drive the editor. */
export interface EditorHandle {
  jumpToLine(lineIndex: number): void;
  insertAtCursor(text: string, cursorOffset?: number): void;
  /**
   * Puts in pasted or dropped text at offset `at`, or in place of the
   * selection, as one undo step of its own; false while the editor is not drawn.
   */
  insertPasted(text: string, at?: number): boolean;
  /** The offset in the text under a point of the window; undefined where there is none. */
  offsetAt(x: number, y: number): number | undefined;
  /** Puts the keyboard focus in the text; false while the editor is not drawn yet. */
  focus(): boolean;
  /**
   * Hands out at once the text and cursor that wait for the keystroke's
   * frame to be painted, so whoever reads the document next reads all of it.
   */
  flush(): void;
  /**
   * Puts a text from elsewhere (the file reloaded from disk) in place of the
   * document's, as one undoable step; it is not handed back through `onChange`.
   */
  replaceText(text: string): void;
  /** How `after` differs from `before`, both texts this editor handed out; undefined when it does not know. */
  editBetween(before: string, after: string): TextEdit | undefined;
  /** Where the cursor and the view stand now; undefined while the editor is not drawn yet. */
  place(): EditorPlace | undefined;
}

/** The cursor and the first line shown, as offsets into the text. */
export interface EditorPlace {
  cursor: number;
  top: number;
}

export interface EditorPaneProps {
  /** The document's text when the editor is made; afterwards the editor owns it. */
  initialText: string;
  /** The whole text after changes made in the editor, once the keystroke's frame is painted. */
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
  /** Where Vim keys (the `vimKeys` setting) report the mode and send `:w`. */
  vim?: VimHooks;
  /** Where the cursor and the view start, as the tab last left them. */
  initialPlace?: EditorPlace;
  /** Told where the cursor and the view stood when the editor goes (its tab is no longer shown). */
  onLeave?: (place: EditorPlace) => void;
  /** Ctrl+click on a link: its address as written. */
  onOpenLink?: (address: string) => void;
  /** A paste of pictures (and no text): the pictures, which the editor leaves to its host. */
  onPasteImages?: (images: File[]) => void;
  /** A paste that carried no data at all, as WebKitGTK sends one for a clipboard holding only a picture. */
  onPasteEmpty?: () => void;
  /** The vault's notes, offered after `[[`. */
  noteIndex?: NoteIndex;
}

/**
 * The source editor of one document for its whole life (the workspace keys it
 * by tab). It owns the text from `initialText` on: changes, the cursor and the
 * scroll position go out through the callbacks; the handle hands out what is
 * still waiting, and puts in a text from elsewhere.
 */
export const EditorPane = forwardRef<EditorHandle, EditorPaneProps>(function EditorPane(props, ref) {
  const { initialText, isDark, settings, focusMode, typewriter, wysiwyg } = props;
  const [view, setView] = useState<EditorView | null>(null);
  // The document starts from `initialState`, read with its own line break,
  // and is the editor's from then on. The wrapper still compares its `value`
  // (empty when not given) with the document once the view is made, and
  // replaces the document when they differ; so it gets the first text as the
  // document writes it with "\n", which is what it compares with.
  const [initial] = useState(() => ({
    state: { json: { doc: initialText, selection: { ranges: [{ anchor: 0, head: 0 }], main: 0 } } },
    value: withLineBreaks(initialText, '\n'),
  }));
  // The document keeps the line break it was opened with for the editor's life.
  const [lineBreak] = useState(() => documentLineBreak(lineBreakOf(initialText)));
  const slash = useSlashTrigger();
  const [wikiMenu, setWikiMenu] = useState<WikiMenuReport | null>(null);
  const [wikiNames] = useState(() => wikiCompletion(setWikiMenu));

  // Callbacks are read through refs so a new callback identity on every
  // render of the host never reconfigures the editor.
  const onChange = useLatest(props.onChange);
  const onCursor = useLatest(props.onCursor);
  const onOpenLink = useLatest(props.onOpenLink);
  const [followLink] = useState(() => linkClick((address) => onOpenLink.current?.(address)));
  const onPasteImages = useLatest(props.onPasteImages);
  const onPasteEmpty = useLatest(props.onPasteEmpty);
  const [pasteImages] = useState(() =>
    imagePaste(
      (images) => onPasteImages.current?.(images),
      () => onPasteEmpty.current?.(),
    ),
  );
  const listensForCursor = props.onCursor !== undefined;
  // The cursor, like the text, goes out once the key's frame is painted, the
  // last position of the frame's keys only.
  const [cursorReport] = useState(() => {
    let latest: CursorPosition | undefined;
    const painted = new PaintedReport(() => {
      const cursor = latest;
      latest = undefined;
      if (cursor) startTransition(() => onCursor.current?.(cursor));
    });
    const report = (cursor: CursorPosition) => {
      latest = cursor;
      painted.request(false);
    };
    return { report, painted };
  });
  const reportCursor = cursorReport.report;
  // The text goes out as its view is destroyed (changeReporter); the cursor likewise.
  useEffect(() => () => cursorReport.painted.flush(), [cursorReport]);
  const [reportText] = useState(() => (text: string) => startTransition(() => onChange.current(text)));

  const { editorFontFamily, editorFontSize, editorLineHeight, editorTabSize, showLineNumbers, spellCheck, wordWrap } =
    settings;
  const vimKeys = useVimKeys(settings.vimKeys, props.vim);
  const extensions = useMemo(
    () => [
      vimKeys ?? [],
      lineBreak,
      // What the text changes in the workspace (marks, counts, the preview) is
      // rendered in pieces that give way to the next key.
      changeReporter(reportText),
      followLink,
      pasteImages,
      wikiNames,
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
      vimKeys,
      lineBreak,
      reportText,
      followLink,
      pasteImages,
      wikiNames,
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

  useScrollReporter(view, props.onScroll);
  const lastTop = useKeptTop(view, props.initialPlace, props.onLeave);

  const { noteIndex } = props;
  useEffect(() => {
    if (view && noteIndex) view.dispatch({ effects: setNoteIndex.of(noteIndex) });
  }, [view, noteIndex]);
  const selectNote = useCallback(
    (note: IndexedNote) => {
      if (!view || !chooseWikiEntry(view.state, note, (tr) => view.dispatch(tr))) return;
      setTimeout(() => view.focus(), slashRefocusDelayMs);
    },
    [view],
  );
  const highlightNote = useCallback((index: number) => view?.dispatch({ effects: setWikiHighlight.of(index) }), [view]);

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
      insertPasted(text, at) {
        if (!view) return false;
        view.dispatch(insertPastedSpec(view.state, text, at));
        view.focus();
        return true;
      },
      offsetAt(x, y) {
        if (!view || !view.dom.contains(document.elementFromPoint(x, y))) return undefined;
        return view.posAtCoords({ x, y }) ?? undefined;
      },
      focus() {
        if (!view) return false;
        view.focus();
        // Not `view.hasFocus`, which is false too while another window has the
        // keyboard: the text is where the keys go once this window has it again.
        return view.root.activeElement === view.contentDOM;
      },
      flush() {
        if (view) flushChanges(view);
        cursorReport.painted.flush();
      },
      replaceText(text) {
        if (view) replaceText(view, text);
      },
      editBetween: (before, after) => (view ? editBetween(view, before, after) : undefined),
      place: () => (view ? { cursor: view.state.selection.main.head, top: lastTop.current } : undefined),
    }),
    [view, cursorReport, lastTop],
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
      <WikiMenu menu={wikiMenu} onSelect={selectNote} onHighlight={highlightNote} />
    </div>
  );
});

/**
 * Puts the cursor and the view where `initial` says once the view exists,
 * follows the first line shown as the user scrolls, and tells `onLeave` both
 * as the editor goes. The line is followed on scroll, not read on leaving:
 * by then the view may be out of the page, with nothing left to measure.
 */
function useKeptTop(
  view: EditorView | null,
  initial: EditorPlace | undefined,
  onLeave: ((place: EditorPlace) => void) | undefined,
): { readonly current: number } {
  const [start] = useState(initial);
  const lastTop = useRef(start?.top ?? 0);
  const leave = useLatest(onLeave);
  useEffect(() => {
    if (!view) return;
    if (start) {
      const length = view.state.doc.length;
      const top = view.state.doc.lineAt(Math.min(start.top, length)).from;
      lastTop.current = top;
      view.dispatch({
        selection: { anchor: Math.min(start.cursor, length) },
        effects: EditorView.scrollIntoView(top, { y: 'start' }),
      });
    }
    const scroller = view.scrollDOM;
    // Read in the editor's measure cycle, after it has measured the lines now
    // on screen: at the scroll event itself the lines jumped over still have
    // estimated heights, which put the kept line tens of lines off after Ctrl+End.
    const measureTop = {
      key: lastTop,
      // A scroller hidden for a moment (a suspended sibling, a closing tab)
      // reads as scrolled to the top; that is not where the user left it.
      read: () =>
        scroller.clientHeight > 0
          ? view.lineBlockAtHeight(scroller.getBoundingClientRect().top - view.documentTop).from
          : lastTop.current,
      write: (top: number) => {
        lastTop.current = top;
      },
    };
    const follow = () => view.requestMeasure(measureTop);
    scroller.addEventListener('scroll', follow, { passive: true });
    return () => {
      scroller.removeEventListener('scroll', follow);
      leave.current?.({ cursor: view.state.selection.main.head, top: lastTop.current });
    };
  }, [view, start, leave]);
  return lastTop;
}
