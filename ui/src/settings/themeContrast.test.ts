import { blend, formatHex, wcagContrast, type Color } from 'culori';
import { describe, expect, it } from 'vitest';
import { themes } from './settings';
import { themeColors, type ColorVariable, type ThemeColors } from './themeColors';

// WCAG 2.2: 4.5:1 for text of ordinary size, 3:1 for large text and for the
// parts of a control that show it (focus ring, switch, slider, active border).
const bodyText = 4.5;
const control = 3;

/** The colour seen where `top` (perhaps translucent) is painted over `under`. */
function over(top: string, under: string): Color {
  return blend([under, top], 'normal');
}

type Surface = (colors: ThemeColors) => string | Color;
const plain =
  (name: ColorVariable): Surface =>
  (colors) =>
    colors[name];
// Active items (the palette's selected row, the settings tab, pill and card) tint the surface under them.
const tinted =
  (under: ColorVariable): Surface =>
  (colors) =>
    over(colors['--accent-soft'], colors[under]);

interface Pair {
  role: string;
  text: ColorVariable;
  on: string;
  surface: Surface;
  minimum: number;
}

const pair = (role: string, text: ColorVariable, on: string, surface: Surface, minimum = bodyText): Pair => ({
  role,
  text,
  on,
  surface,
  minimum,
});

const surfaces: [string, Surface][] = [
  ['--bg', plain('--bg')],
  ['--bg-elevated', plain('--bg-elevated')],
  ['--bg-panel', plain('--bg-panel')],
];

const pairs: Pair[] = [
  ...surfaces.map(([on, surface]) => pair('text', '--fg', on, surface)),
  pair('text on hover', '--fg', '--bg-hover', plain('--bg-hover')),
  pair('text on pressed', '--fg', '--bg-active', plain('--bg-active')),
  ...surfaces.map(([on, surface]) => pair('secondary text', '--fg-secondary', on, surface)),
  ...surfaces.map(([on, surface]) => pair('muted text', '--fg-muted', on, surface)),
  pair('link', '--accent', '--bg', plain('--bg')),
  pair('selected row', '--fg', '--accent-soft over --bg-panel', tinted('--bg-panel')),
  pair('selected row group', '--fg-muted', '--accent-soft over --bg-panel', tinted('--bg-panel')),
  pair('active pill and swatch', '--accent', '--accent-soft over --bg-panel', tinted('--bg-panel')),
  pair('active settings tab', '--accent', '--accent-soft over --bg-elevated', tinted('--bg-elevated')),
  pair('code', '--fg', '--bg-elevated', plain('--bg-elevated')),
  pair('primary button', '--accent-fg', '--accent', plain('--accent')),
  pair('danger button', '--danger', '--bg-panel', plain('--bg-panel')),
  pair('render error', '--danger', '--bg', plain('--bg')),
  ...surfaces.map(([on, surface]) => pair('focus ring and switch', '--accent', on, surface, control)),
  // A ring drawn inside its control (a tab, a pane) lies on the control's own
  // surface, the hover colour while the pointer is over it too. Tinted active
  // rows are held to more above, by the accent text drawn on them.
  pair('focus ring on a hovered control', '--accent', '--bg-hover', plain('--bg-hover'), control),
];

const cases = themes.flatMap((theme) =>
  pairs.map((p) => ({ theme: theme.name, ...p, label: `${p.role}: ${p.text} on ${p.on}` })),
);

describe('theme contrast', () => {
  it.each(cases)('$theme $label', ({ theme, text, surface, minimum }) => {
    const colors = themeColors[theme];
    const ratio = wcagContrast(colors[text], surface(colors));
    expect(ratio, `${colors[text]} on ${formatHex(surface(colors))}`).toBeGreaterThanOrEqual(minimum);
  });

  // The measure itself, on pairs whose ratios are published, so a mistake in
  // it cannot pass every theme.
  it.each([
    ['#000000', '#ffffff', 21],
    ['#777777', '#ffffff', 4.48],
    ['#0969da', '#ffffff', 5.19],
  ])('%s on %s is %d:1', (fg, bg, expected) => {
    expect(wcagContrast(fg, bg)).toBeCloseTo(expected, 2);
  });

  it('a translucent tint is measured as painted over its surface', () => {
    expect(formatHex(over('rgba(0, 0, 0, 0.5)', '#ffffff'))).toBe('#808080');
  });
});
