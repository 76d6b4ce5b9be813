import type { Settings, ViewMode } from '../settings/settings';

/** The side panes of the work row, in the order they sit from left to right. */
export const sidePaneIds = ['recent', 'vault', 'outline', 'ai'] as const;
export type SidePaneId = (typeof sidePaneIds)[number];

/** The settings field that remembers each pane's width. */
export const paneWidthField = {
  recent: 'recentPaneWidth',
  vault: 'vaultPaneWidth',
  outline: 'outlinePaneWidth',
  ai: 'aiPaneWidth',
} as const satisfies Record<SidePaneId, keyof Settings>;

/**
 * How far a handle moves a pane. Below the minimum the panes' headers and
 * filters stop fitting; beyond the maximum a pane only takes the editor's room.
 */
export const paneWidthLimits = { min: 200, max: 600 } as const;

/**
 * When room runs out even with every pane at its minimum, panes are hidden in
 * this order. The outline goes last: it follows the text being written, while
 * the AI pane and the file lists are trips away from it.
 */
const yieldOrder: readonly SidePaneId[] = ['ai', 'recent', 'vault', 'outline'];

/** A column is readable when this many characters fit on its lines. */
const readableCharacters = 40;
/**
 * The advance of an average character of prose, in em: every character of a
 * monospace font is 0.6 em wide. Inter's average letter and blank stay under
 * 0.5 em, but the fonts are the system's: where Inter is missing, Debian
 * falls back to DejaVu Sans, whose forty characters of prose measure 0.53 em each.
 */
const monospaceEm = 0.6;
const proportionalEm = 0.55;
const monospaceFonts: ReadonlySet<string> = new Set(['jetbrains-mono', 'cascadia']);

const characterEm = (fontKey: string) => (monospaceFonts.has(fontKey) ? monospaceEm : proportionalEm);
/** Line numbers, fold markers and the widest density's padding beside the editor's text. */
const editorChrome = 96;
/** The widest density's padding and the scroll bar beside the preview's text. */
const previewChrome = 76;

/** The narrowest column whose lines hold a readable number of characters of a font (key and px size). */
function readableWidth(font: ColumnFont, chrome: number): number {
  return Math.ceil(readableCharacters * characterEm(font.family) * font.size) + chrome;
}

/** A column's font: a settings font key and a size in px. */
export interface ColumnFont {
  family: string;
  size: number;
}

export interface PaneRequest {
  id: SidePaneId;
  /** The width the user gave the pane (or its default). */
  width: number;
}

export interface LayoutInput {
  /** The work row's width: the window's, less nothing. */
  width: number;
  viewMode: ViewMode;
  /** The panes the user has open, in row order. */
  panes: readonly PaneRequest[];
  editorFont: ColumnFont;
  previewFont: ColumnFont;
}

export interface Layout {
  /** The width each shown pane is drawn at; an open pane missing here has yielded. */
  panes: Partial<Record<SidePaneId, number>>;
  /** Whether the preview shows; false in split view means it has yielded to the editor. */
  preview: boolean;
  editor: boolean;
  /** The width of the area between the panes, shared by the editor and the preview. */
  main: number;
}

const clampWidth = (width: number) => Math.min(Math.max(width, paneWidthLimits.min), paneWidthLimits.max);

/**
 * What the work row shows and how wide. The editor (or the preview in
 * preview view) never goes below a readable width while anything else can
 * give way: first the preview of the split view yields, leaving the editor
 * alone; then the side panes narrow towards their minimum, each in
 * proportion to what it has above it; then they are hidden one by one.
 */
export function fitLayout(input: LayoutInput): Layout {
  const { width, viewMode } = input;
  const requests = input.panes.map((pane) => ({ id: pane.id, width: clampWidth(pane.width) }));
  const editorMin = readableWidth(input.editorFont, editorChrome);
  const previewMin = readableWidth(input.previewFont, previewChrome);
  const total = (panes: readonly PaneRequest[]) => panes.reduce((sum, pane) => sum + pane.width, 0);
  const drawn = (panes: readonly PaneRequest[]) => Object.fromEntries(panes.map((pane) => [pane.id, pane.width]));

  if (viewMode === 'split') {
    // The split's columns are equal, so each must hold the wider of the two minimums.
    const room = width - total(requests);
    if (room >= 2 * Math.max(editorMin, previewMin)) return { panes: drawn(requests), preview: true, editor: true, main: room };
  }
  const needed = mainMinimum(input);
  const single = { preview: viewMode === 'preview', editor: viewMode !== 'preview' };

  let shown = requests;
  for (;;) {
    const room = width - total(shown);
    if (room >= needed) return { panes: drawn(shown), ...single, main: room };
    const spare = total(shown) - shown.length * paneWidthLimits.min;
    if (width - shown.length * paneWidthLimits.min >= needed) {
      const narrowed = narrow(shown, needed - room, spare);
      return { panes: drawn(narrowed), ...single, main: width - total(narrowed) };
    }
    if (shown.length === 0) return { panes: {}, ...single, main: width };
    const gone = yieldOrder.find((id) => shown.some((pane) => pane.id === id));
    shown = shown.filter((pane) => pane.id !== gone);
  }
}

/** The readable width of the column left when the split's preview has yielded. */
function mainMinimum(input: LayoutInput): number {
  return input.viewMode === 'preview' ? readableWidth(input.previewFont, previewChrome) : readableWidth(input.editorFont, editorChrome);
}

/** The panes less `deficit` in all, each giving in proportion to its width above the minimum. */
function narrow(panes: readonly PaneRequest[], deficit: number, spare: number): PaneRequest[] {
  return panes.map((pane) => {
    const share = spare === 0 ? 0 : ((pane.width - paneWidthLimits.min) * deficit) / spare;
    // Rounded up, so the main area gets at least what it needs.
    return { id: pane.id, width: pane.width - Math.ceil(share) };
  });
}

/**
 * The widest a handle can drag a pane in this layout: up to where the main
 * area would fall below its readable width (the split's preview yields on
 * the way), never narrowing the other panes. It never lies below the width
 * the pane is drawn at, so taking hold of a handle never makes it jump.
 */
export function dragLimit(input: LayoutInput, id: SidePaneId): number {
  const layout = fitLayout(input);
  const others = Object.entries(layout.panes).reduce((sum, [other, width]) => (other === id ? sum : sum + (width ?? 0)), 0);
  const needed = mainMinimum(input);
  const limit = Math.min(paneWidthLimits.max, input.width - others - needed);
  return Math.max(limit, layout.panes[id] ?? paneWidthLimits.min, paneWidthLimits.min);
}

/** A requested width for a pane held between the minimum and its drag limit. */
export function clampDrag(width: number, limit: number): number {
  return Math.round(Math.min(Math.max(width, paneWidthLimits.min), limit));
}
