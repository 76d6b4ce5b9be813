import { EditorState, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { languages } from '@codemirror/language-data';
import { search } from '@codemirror/search';
import type { BasicSetupOptions } from '@uiw/react-codemirror';
import type { CursorPosition } from './EditorPane';
import { cursorReporter } from './cursorReporter';
import { paneTheme } from './paneTheme';
import { slashTrigger, type SlashTriggerReport } from './slashTrigger';
import { typewriterScroller } from './typewriterScroller';

/** Everything the extension list depends on; a change of any of these reconfigures the editor. */
export interface EditorConfig {
  isDark: boolean;
  focusMode: boolean;
  typewriter: boolean;
  wysiwyg: boolean;
  fontFamily: string;
  fontSize: number;
  lineHeight: number;
  tabSize: number;
  showLineNumbers: boolean;
  spellCheck: boolean;
  wordWrap: boolean;
}

export function showsGutters(config: Pick<EditorConfig, 'showLineNumbers' | 'focusMode'>): boolean {
  return config.showLineNumbers && !config.focusMode;
}

/** Flags for the wrapper's basic setup; facilities not named keep their default (on). */
export function basicSetupFlags(config: Pick<EditorConfig, 'showLineNumbers' | 'focusMode'>): BasicSetupOptions {
  const gutters = showsGutters(config);
  return {
    lineNumbers: gutters,
    foldGutter: gutters,
    highlightActiveLine: true,
    highlightActiveLineGutter: true,
    autocompletion: false,
    searchKeymap: true,
  };
}

/**
 * The pane's extensions, in order. `reportCursor` is null when nobody listens
 * for the cursor; the slash report always runs because the pane keeps the
 * trigger state itself.
 */
export function editorExtensions(
  config: EditorConfig,
  reportCursor: ((cursor: CursorPosition) => void) | null,
  reportSlashTrigger: SlashTriggerReport,
): Extension[] {
  return [
    // Fenced code is highlighted in the language of its info string; each
    // language's parser is fetched the first time a block needs it.
    markdown({ base: markdownLanguage, codeLanguages: languages }),
    search({ top: true }),
    EditorState.tabSize.of(config.tabSize),
    reportCursor ? cursorReporter(reportCursor) : [],
    config.typewriter ? typewriterScroller() : [],
    slashTrigger(reportSlashTrigger),
    // Mark hiding belongs here, present only while `wysiwyg` is on and focus mode is off.
    EditorView.contentAttributes.of({ spellcheck: config.spellCheck ? 'true' : 'false' }),
    paneTheme({
      isDark: config.isDark,
      fontFamily: config.fontFamily,
      fontSize: config.fontSize,
      lineHeight: config.lineHeight,
      focusMode: config.focusMode,
      showGutters: showsGutters(config),
    }),
    config.wordWrap ? EditorView.lineWrapping : [],
  ];
}
