/** The one record the page keeps across runs; unknown keys travel along unchanged. */
export interface Settings {
  themeName: string;
  density: string;
  editorFontFamily: string;
  editorFontSize: number;
  editorLineHeight: number;
  editorTabSize: number;
  previewFontFamily: string;
  previewFontSize: number;
  previewMaxWidth: number;
  showLineNumbers: boolean;
  spellCheck: boolean;
  wordWrap: boolean;
  wysiwyg: boolean;
  startupView: ViewMode;
  outlineOpenByDefault: boolean;
  aiOpenByDefault: boolean;
  vaultOpenByDefault: boolean;
  [unknownKey: string]: unknown;
}

export type ViewMode = 'split' | 'editor' | 'preview';

export const defaultSettings: Readonly<Settings> = Object.freeze({
  themeName: 'tokyo-night',
  density: 'comfortable',
  editorFontFamily: 'inter',
  editorFontSize: 16,
  editorLineHeight: 1.75,
  editorTabSize: 2,
  previewFontFamily: 'inter',
  previewFontSize: 17,
  previewMaxWidth: 1100,
  showLineNumbers: true,
  spellCheck: false,
  wordWrap: true,
  wysiwyg: false,
  startupView: 'split',
  outlineOpenByDefault: false,
  aiOpenByDefault: false,
  vaultOpenByDefault: false,
});

/** Themes in the order Toggle theme and the settings dialog walk them. */
export const themes = [
  { name: 'tokyo-night', label: 'Tokyo Night', dark: true },
  { name: 'github-dark', label: 'GitHub Dark', dark: true },
  { name: 'nord', label: 'Nord', dark: true },
  { name: 'solarized-dark', label: 'Solarized Dark', dark: true },
  { name: 'github-light', label: 'GitHub Light', dark: false },
  { name: 'solarized-light', label: 'Solarized Light', dark: false },
  { name: 'sepia', label: 'Sepia', dark: false },
] as const;

const darkThemes = new Set(['tokyo-night', 'github-dark', 'nord', 'solarized-dark']);

/** Any name that is not one of the four dark themes counts as light. */
export function isDarkTheme(themeName: string): boolean {
  return darkThemes.has(themeName);
}

export const fontStacks: Readonly<Record<string, string>> = Object.freeze({
  inter: '"Inter", "Segoe UI", system-ui, sans-serif',
  system: 'system-ui, -apple-system, "Segoe UI", sans-serif',
  georgia: 'Georgia, "Iowan Old Style", "Times New Roman", serif',
  'jetbrains-mono': '"JetBrains Mono", "Cascadia Code", ui-monospace, monospace',
  cascadia: '"Cascadia Code", "Consolas", ui-monospace, monospace',
});

/** The CSS font-family list for a font key; an unknown key gets the default font's stack. */
export function fontStack(key: string): string {
  return Object.hasOwn(fontStacks, key) ? fontStacks[key] : fontStacks.inter;
}
