import { describe, expect, it } from 'vitest';
import type { ViewMode } from '../settings/settings';
import { clampDrag, dragLimit, fitLayout, type Layout, type LayoutInput, type SidePaneId } from './paneLayout';

// The defaults: a 16 px editor and a 17 px preview in Inter need 448 and 450 px
// to hold forty characters, so the split needs 900 px between the panes.
const inter = (size: number) => ({ family: 'inter', size });
const defaults = { recent: 260, vault: 280, outline: 280, ai: 280 } as const;
const all: SidePaneId[] = ['recent', 'vault', 'outline', 'ai'];

function input(width: number, open: SidePaneId[], more: Partial<LayoutInput> = {}): LayoutInput {
  return {
    width,
    viewMode: 'split',
    panes: open.map((id) => ({ id, width: defaults[id] })),
    editorFont: inter(16),
    previewFont: inter(17),
    ...more,
  };
}

const split = (main: number, panes: Layout['panes']): Layout => ({ panes, preview: true, editor: true, main });
const editorAlone = (main: number, panes: Layout['panes']): Layout => ({ panes, preview: false, editor: true, main });
const previewAlone = (main: number, panes: Layout['panes']): Layout => ({ panes, preview: true, editor: false, main });
// All four at 1440: the editor needs 108 px more, taken from each pane by what it has above 200.
const fourNarrowed = { recent: 238, vault: 251, outline: 251, ai: 251 };

describe('fitting the work row', () => {
  it.each<[string, LayoutInput, Layout]>([
    ['no panes', input(1440, []), split(1440, {})],
    ['two panes leave room for both columns', input(1440, ['recent', 'vault']), split(900, { recent: 260, vault: 280 })],
    ['a third pane: the preview yields', input(1440, ['recent', 'vault', 'outline']), editorAlone(620, { recent: 260, vault: 280, outline: 280 })],
    ['all four: the preview yields, then the panes narrow', input(1440, all), editorAlone(449, fourNarrowed)],
    ['all four in editor view', input(1440, all, { viewMode: 'editor' }), editorAlone(449, fourNarrowed)],
    ['all four in preview view: the preview is the column kept readable', input(1440, all, { viewMode: 'preview' }), previewAlone(452, { recent: 238, vault: 250, outline: 250, ai: 250 })],
    ['a narrow window with one pane', input(1000, ['ai']), editorAlone(720, { ai: 280 })],
    ['the preview returns once there is room', input(1180, ['ai']), split(900, { ai: 280 })],
    ['a larger editor font needs a wider column', input(1440, ['recent', 'vault'], { editorFont: inter(24) }), editorAlone(900, { recent: 260, vault: 280 })],
    ['a monospace font needs a wider column', input(1440, ['recent', 'vault'], { editorFont: { family: 'jetbrains-mono', size: 16 } }), editorAlone(900, { recent: 260, vault: 280 })],
    ['two panes in a narrower window: the preview yields', input(1260, ['recent', 'vault']), editorAlone(720, { recent: 260, vault: 280 })],
    ['smaller fonts keep it', input(1260, ['recent', 'vault'], { editorFont: inter(12), previewFont: inter(12) }), split(720, { recent: 260, vault: 280 })],
    [
      'stored widths beyond the limits are drawn at them',
      { ...input(1440, []), panes: [{ id: 'recent', width: 50 }, { id: 'vault', width: 900 }] },
      editorAlone(640, { recent: 200, vault: 600 }),
    ],
    ['too narrow even at their minimum: panes hide, the outline last', input(700, all), editorAlone(448, { outline: 252 })],
    ['too narrow for anything: the editor takes the row', input(400, ['outline']), editorAlone(400, {})],
  ])('%s', (_case, given, expected) => {
    expect(fitLayout(given)).toEqual(expected);
  });

  it.each<[number, SidePaneId[], ViewMode]>([
    [1440, all, 'split'],
    [1300, all, 'preview'],
    [1000, ['vault', 'outline'], 'editor'],
    [1800, all, 'split'],
  ])('never draws more than the row at %i px', (width, open, viewMode) => {
    const layout = fitLayout(input(width, open, { viewMode }));
    const panes = Object.values(layout.panes).reduce((sum, w) => sum + (w ?? 0), 0);
    expect(panes + layout.main).toBe(width);
    for (const w of Object.values(layout.panes)) expect(w).toBeGreaterThanOrEqual(200);
  });
});

describe('dragging a pane', () => {
  it.each<[string, LayoutInput, SidePaneId, number]>([
    ['alone: up to the maximum', input(1440, ['vault']), 'vault', 600],
    ['with others: up to where the editor stops being readable', input(1100, ['recent', 'vault']), 'vault', 1100 - 260 - 448],
    ['in a full row: a little past where it is drawn', input(1440, all), 'ai', 1440 - (238 + 251 + 251) - 448],
    ['where others have yielded: up to where the editor stops being readable', input(1040, all), 'outline', 1040 - 280 - 448],
    ['a pane that has yielded: its minimum', input(1000, all), 'ai', 200],
  ])('%s', (_case, given, id, limit) => {
    expect(dragLimit(given, id)).toBe(limit);
  });

  it.each([
    [150, 600, 200],
    [333.4, 600, 333],
    [640, 600, 600],
    [700, 262, 262],
  ])('a drag to %d with the limit at %d gives %d', (requested, limit, width) => {
    expect(clampDrag(requested, limit)).toBe(width);
  });
});
