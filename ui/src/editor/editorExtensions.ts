import { EditorState, type Extension } from '@codemirror/state';
import { EditorView, gutters } from '@codemirror/view';
import { Language, LanguageSupport } from '@codemirror/language';
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { languages } from '@codemirror/language-data';
import { search } from '@codemirror/search';
import type { BasicSetupOptions } from '@uiw/react-codemirror';
import type { CursorPosition } from './cursorReporter';
import { cursorReporter } from './cursorReporter';
import { coveredTop } from './coveredTop';
import { documentChanges } from './documentChanges';
import { markHiding } from './markHiding';
import { paneTheme } from './paneTheme';
import { SectionedParser } from './sectionedParser';
import { headingFolding } from './sectionFolding';
import { slashMenuKeys } from './slashMenuKeys';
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
 * Markdown with fenced code highlighted in the language of its info string
 * (each language's parser is fetched the first time a block needs it),
 * parsed in sections so a keystroke re-parses its own section, not the document.
 */
export function markdownSupport(): LanguageSupport {
  const support = markdown({ base: markdownLanguage, codeLanguages: languages });
  const parser = new SectionedParser(support.language.parser, markdownLanguage.parser);
  return new LanguageSupport(new Language(support.language.data, parser, [], 'markdown'), [headingFolding, support.support]);
}

// One language for every configuration: a new one would make the editor
// parse the whole document again on each change of theme or font.
let sharedMarkdown: LanguageSupport | undefined;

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
    (sharedMarkdown ??= markdownSupport()),
    search({ top: true }),
    coveredTop(),
    EditorState.tabSize.of(config.tabSize),
    reportCursor ? cursorReporter(reportCursor) : [],
    config.typewriter ? typewriterScroller() : [],
    slashTrigger(reportSlashTrigger),
    slashMenuKeys(),
    config.wysiwyg && !config.focusMode ? markHiding() : [],
    EditorView.contentAttributes.of({ spellcheck: config.spellCheck ? 'true' : 'false', 'aria-label': 'Editor' }),
    paneTheme({
      isDark: config.isDark,
      fontFamily: config.fontFamily,
      fontSize: config.fontSize,
      lineHeight: config.lineHeight,
      focusMode: config.focusMode,
      showGutters: showsGutters(config),
    }),
    config.wordWrap ? EditorView.lineWrapping : [],
    // WebKitGTK leaves a sticky gutter as tall as a long document unpainted
    // for a while after a far jump (the numbers were gone for up to 0.85 s on
    // 1 MB), so the gutter scrolls with the text instead of staying put when
    // the text scrolls sideways.
    gutters({ fixed: false }),
    documentChanges(),
  ];
}
