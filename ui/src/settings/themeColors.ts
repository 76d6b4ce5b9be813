/** The sixteen colour custom properties every theme sets, in stylesheet order. */
export const colorVariables = [
  '--bg',
  '--bg-elevated',
  '--bg-panel',
  '--bg-hover',
  '--bg-active',
  '--fg',
  '--fg-secondary',
  '--fg-muted',
  '--border',
  '--border-subtle',
  '--accent',
  '--accent-fg',
  '--accent-soft',
  '--danger',
  '--warning',
  '--success',
] as const;

export type ColorVariable = (typeof colorVariables)[number];
export type ThemeColors = Readonly<Record<ColorVariable, string>>;

// Each row lists the values in the order of `colorVariables`. Text, accent and
// danger colours are the palettes' own, made lighter or darker (hue kept) as
// far as WCAG contrast on the surfaces they are drawn on asks; Solarized Dark's
// lighter accent takes the dark base for the text drawn on it.
const rows: Record<string, readonly string[]> = {
  'tokyo-night': [
    '#16181f', '#1e2029', '#1a1c23', '#282a35', '#353844', '#c8d3f5', '#a9b1d6', '#9298a7',
    '#2d2f3a', '#232530', '#7dd3fc', '#0b1220', 'rgba(125, 211, 252, 0.12)', '#f7768e', '#e0af68', '#9ece6a',
  ],
  'github-dark': [
    '#0d1117', '#161b22', '#0d1117', '#21262d', '#30363d', '#c9d1d9', '#b1bac4', '#8b949e',
    '#30363d', '#21262d', '#58a6ff', '#0d1117', 'rgba(56, 139, 253, 0.15)', '#f85149', '#d29922', '#3fb950',
  ],
  nord: [
    '#2e3440', '#3b4252', '#2e3440', '#434c5e', '#4c566a', '#eceff4', '#d8dee9', '#9ac3c2',
    '#4c566a', '#3b4252', '#abd3de', '#2e3440', 'rgba(136, 192, 208, 0.18)', '#cf888f', '#ebcb8b', '#a3be8c',
  ],
  'solarized-dark': [
    '#002b36', '#073642', '#002b36', '#0d4351', '#155060', '#eee8d5', '#93a1a1', '#91a4aa',
    '#0d4351', '#073642', '#6cb3e4', '#002b36', 'rgba(38, 139, 210, 0.18)', '#e56462', '#b58900', '#859900',
  ],
  'github-light': [
    '#ffffff', '#f6f8fa', '#ffffff', '#eaeef2', '#d9dde2', '#1f2328', '#424a53', '#646b75',
    '#d0d7de', '#eaecef', '#0963ce', '#ffffff', 'rgba(9, 105, 218, 0.12)', '#cf222e', '#bf8700', '#1a7f37',
  ],
  'solarized-light': [
    '#fdf6e3', '#eee8d5', '#fdf6e3', '#e3dcc4', '#d3cca5', '#073642', '#576c73', '#5a6868',
    '#eee8d5', '#eee8d5', '#1b6294', '#fdf6e3', 'rgba(38, 139, 210, 0.16)', '#da2925', '#b58900', '#859900',
  ],
  sepia: [
    '#f4ecd8', '#ebe1c6', '#f4ecd8', '#e3d5b0', '#d4c39c', '#3b2f1e', '#5b4a30', '#6a5c41',
    '#d3c2a0', '#e3d5b0', '#7a4d12', '#fdf6e3', 'rgba(122, 77, 18, 0.14)', '#a13d2d', '#a47711', '#5a7218',
  ],
};

function toColors(values: readonly string[]): ThemeColors {
  return Object.freeze(Object.fromEntries(colorVariables.map((name, i) => [name, values[i]]))) as ThemeColors;
}

/** Colour values of each theme, keyed by theme name. */
export const themeColors: Readonly<Record<string, ThemeColors>> = Object.freeze(
  Object.fromEntries(Object.entries(rows).map(([name, values]) => [name, toColors(values)])),
);

/** The colours of a theme; a name outside the table gets the default theme's colours. */
export function colorsOf(themeName: string): ThemeColors {
  return Object.hasOwn(themeColors, themeName) ? themeColors[themeName] : themeColors['tokyo-night'];
}
