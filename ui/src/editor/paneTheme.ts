import type { Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { fontStack } from '../settings/settings';

export interface PaneThemeOptions {
  isDark: boolean;
  fontFamily: string;
  fontSize: number;
  lineHeight: number;
  focusMode: boolean;
  showGutters: boolean;
}

const accent = { dark: '#7dd3fc', light: '#0969da' };
const activeLine = { dark: 'rgba(125, 211, 252, 0.05)', light: 'rgba(9, 105, 218, 0.04)' };
const selection = { dark: 'rgba(125, 211, 252, 0.18) !important', light: 'rgba(9, 105, 218, 0.18) !important' };

/**
 * Focus mode writes in a centred column at most 44rem wide, with at least
 * 1.5rem at each side; editor.css lets this padding through in focus mode only.
 */
const focusPadding = '3rem max(1.5rem, calc(50% - 22rem))';
const densityPadding = 'var(--editor-pad-y, 16px) var(--editor-pad-x, 24px)';

/**
 * The editor's own search panel in the page's colours and the density's
 * spacing rather than the library's grey gradient buttons. Its rules are
 * scoped one class deeper than One Dark's, which would win a tie.
 */
const searchPanelLook = Object.fromEntries(
  Object.entries({
    '.cm-panels': { backgroundColor: 'var(--bg-panel)', color: 'var(--fg)', fontFamily: 'var(--font-ui)' },
    '.cm-panels.cm-panels-top': { borderBottom: '1px solid var(--border)' },
    '.cm-panels.cm-panels-bottom': { borderTop: '1px solid var(--border)' },
    '.cm-panel.cm-search': { padding: 'var(--toolbar-pad-y, 4px) var(--toolbar-pad-x, 8px)', fontSize: '12px' },
    '.cm-textfield': {
      backgroundColor: 'var(--bg)',
      color: 'var(--fg)',
      border: '1px solid var(--border)',
      borderRadius: 'var(--radius-sm)',
      padding: '4px 8px',
      fontSize: '13px',
      outline: 'none',
    },
    '.cm-textfield:focus': { borderColor: 'var(--accent)' },
    '.cm-button': {
      backgroundImage: 'none',
      backgroundColor: 'var(--bg-elevated)',
      color: 'var(--fg)',
      border: '1px solid var(--border-subtle)',
      borderRadius: 'var(--radius-sm)',
      padding: '4px 10px',
      fontSize: '12px',
    },
    '.cm-button:hover': { backgroundColor: 'var(--bg-hover)' },
    '.cm-button:active': { backgroundImage: 'none', backgroundColor: 'var(--bg-active)' },
    '.cm-panel.cm-search label': { color: 'var(--fg-muted)', fontSize: '12px' },
    '.cm-panel.cm-search input[type=checkbox]': { accentColor: 'var(--accent)' },
    '.cm-panel.cm-search [name=close]': { color: 'var(--fg-muted)', fontSize: '16px', padding: '0 4px' },
  }).map(([selector, style]) => [`&.cm-editor ${selector}`, style]),
);

/** The pane's own look on top of the light or One Dark editor theme. */
export function paneTheme(options: PaneThemeOptions): Extension {
  const tone = options.isDark ? 'dark' : 'light';
  return EditorView.theme(
    {
      '&': { fontSize: `${options.fontSize}px`, height: '100%' },
      '.cm-content': {
        fontFamily: fontStack(options.fontFamily),
        padding: options.focusMode ? focusPadding : densityPadding,
        caretColor: accent[tone],
        lineHeight: String(options.lineHeight),
      },
      '.cm-line': { padding: '0' },
      '.cm-gutters': {
        ...(options.showGutters ? {} : { display: 'none' }),
        backgroundColor: 'transparent',
        border: 'none',
      },
      '.cm-activeLine': { backgroundColor: activeLine[tone] },
      '.cm-activeLineGutter': { backgroundColor: 'transparent', color: accent[tone] },
      '.cm-scroller': { overflow: 'auto' },
      '.cm-cursor': { borderLeftWidth: '2px' },
      '.cm-selectionBackground': { background: selection[tone] },
      ...searchPanelLook,
    },
    { dark: options.isDark },
  );
}
