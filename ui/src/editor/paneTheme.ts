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
    },
    { dark: options.isDark },
  );
}
