import { setSettings, startupSettings } from '../host/hostClient';
import { densityPreset, densityVariables, type DensityPreset } from './density';
import { colorsOf } from './themeColors';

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
  recentPaneWidth: number;
  vaultPaneWidth: number;
  outlinePaneWidth: number;
  aiPaneWidth: number;
  /** The editor takes Vim's modal keys. */
  vimKeys: boolean;
  /** A plain start opens the documents of the window last closed. */
  restoreSession: boolean;
  /** Where pasted and dropped pictures are saved, relative to the document (or absolute). */
  imageFolder: string;
  /** Days the host keeps earlier versions of saved files; 0 keeps none. */
  historyDays: number;
  /** The most the kept versions may take up in all, in megabytes; the oldest go first. */
  historyMegabytes: number;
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
  recentPaneWidth: 260,
  vaultPaneWidth: 280,
  outlinePaneWidth: 280,
  aiPaneWidth: 280,
  vimKeys: false,
  restoreSession: true,
  imageFolder: 'assets',
  historyDays: 14,
  historyMegabytes: 200,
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

// Last in every stack, so their glyphs for digits and blanks never win: the
// text fonts of Linux systems mostly lack emoji, or draw them as empty boxes.
const emojiFonts = '"Noto Color Emoji", "Apple Color Emoji", "Segoe UI Emoji"';

export const fontStacks: Readonly<Record<string, string>> = Object.freeze({
  inter: `"Inter", "Segoe UI", system-ui, sans-serif, ${emojiFonts}`,
  system: `system-ui, -apple-system, "Segoe UI", sans-serif, ${emojiFonts}`,
  georgia: `Georgia, "Iowan Old Style", "Times New Roman", serif, ${emojiFonts}`,
  'jetbrains-mono': `"JetBrains Mono", "Cascadia Code", ui-monospace, monospace, ${emojiFonts}`,
  cascadia: `"Cascadia Code", "Consolas", ui-monospace, monospace, ${emojiFonts}`,
});

/** The CSS font-family list for a font key; an unknown key gets the default font's stack. */
export function fontStack(key: string): string {
  return Object.hasOwn(fontStacks, key) ? fontStacks[key] : fontStacks.inter;
}

/** Font keys the settings dialog offers for the editor, in its order. */
export const editorFontChoices = [
  { value: 'inter', label: 'Inter (sans)' },
  { value: 'system', label: 'System UI' },
  { value: 'georgia', label: 'Georgia (serif)' },
  { value: 'jetbrains-mono', label: 'JetBrains Mono' },
  { value: 'cascadia', label: 'Cascadia Code' },
] as const;

/** Font keys the settings dialog offers for the preview, in its order (no "cascadia"). */
export const previewFontChoices = [
  { value: 'inter', label: 'Inter (sans-serif)' },
  { value: 'georgia', label: 'Georgia (serif)' },
  { value: 'system', label: 'System UI' },
  { value: 'jetbrains-mono', label: 'JetBrains Mono' },
] as const;

// The guard only throws out values that would break the page, not values the
// dialog merely would not offer: a hand-edited 30 px editor font is a choice,
// a 0 px or 1e9 px one is a broken file.
const fontSizeRange = { min: 6, max: 96 } as const;
const lineHeightRange = { min: 0.5, max: 5 } as const;
const tabSizeRange = { min: 1, max: 16 } as const;
const previewWidthRange = { min: 200, max: 10000 } as const;
// A side pane's width is drawn within the workspace's own, narrower limits,
// so a stored 900 shows as the widest pane; only widths no layout could mean
// (zero, negative, absurd) fall back to the default.
const paneWidthRange = { min: 50, max: 10000 } as const;
// The host reads these two from the stored record itself and holds them to
// the same ranges, so a value either side drops is dropped by both.
export const historyDaysRange = { min: 0, max: 3650 } as const;
export const historyMegabytesRange = { min: 1, max: 100000 } as const;

type Check = (value: unknown) => boolean;

function oneOf(values: Iterable<string>): Check {
  const known = new Set(values);
  return (value) => typeof value === 'string' && known.has(value);
}
const integerIn =
  ({ min, max }: { min: number; max: number }): Check =>
  (value) =>
    Number.isInteger(value) && (value as number) >= min && (value as number) <= max;
const numberIn =
  ({ min, max }: { min: number; max: number }): Check =>
  (value) =>
    typeof value === 'number' && Number.isFinite(value) && value >= min && value <= max;
const isBoolean: Check = (value) => typeof value === 'boolean';
// A folder name the host could never make (a NUL in it) is a broken file, not a choice.
const isFolderPath: Check = (value) => typeof value === 'string' && !value.includes('\0');

type KnownField = keyof { [K in keyof Settings as string extends K ? never : K]: unknown };

const fieldChecks: Record<KnownField, Check> = {
  themeName: oneOf(themes.map((t) => t.name)),
  density: oneOf(['compact', 'comfortable', 'spacious']),
  editorFontFamily: oneOf(Object.keys(fontStacks)),
  editorFontSize: integerIn(fontSizeRange),
  editorLineHeight: numberIn(lineHeightRange),
  editorTabSize: integerIn(tabSizeRange),
  // The preview's dialog offers no "cascadia", but a stored one is a font like any other.
  previewFontFamily: oneOf(Object.keys(fontStacks)),
  previewFontSize: integerIn(fontSizeRange),
  previewMaxWidth: integerIn(previewWidthRange),
  showLineNumbers: isBoolean,
  spellCheck: isBoolean,
  wordWrap: isBoolean,
  wysiwyg: isBoolean,
  startupView: oneOf(['split', 'editor', 'preview']),
  outlineOpenByDefault: isBoolean,
  aiOpenByDefault: isBoolean,
  vaultOpenByDefault: isBoolean,
  recentPaneWidth: integerIn(paneWidthRange),
  vaultPaneWidth: integerIn(paneWidthRange),
  outlinePaneWidth: integerIn(paneWidthRange),
  aiPaneWidth: integerIn(paneWidthRange),
  vimKeys: isBoolean,
  restoreSession: isBoolean,
  imageFolder: isFolderPath,
  historyDays: integerIn(historyDaysRange),
  historyMegabytes: integerIn(historyMegabytesRange),
};

/**
 * The record with every known field that has the wrong type or an unknown
 * value replaced by that field's default; unknown keys pass through.
 */
export function guardSettings(record: Record<string, unknown>): Settings {
  const guarded: Record<string, unknown> = { ...record };
  for (const [field, check] of Object.entries(fieldChecks)) {
    if (!check(guarded[field])) guarded[field] = defaultSettings[field];
  }
  return guarded as Settings;
}

/** Earlier versions stored 780 as the preview width default; it now means the new default. */
const formerPreviewWidthDefault = 780;

/** The record in force for what the host stored: defaults overlaid by it, then guarded. */
export function settingsFromStored(stored: unknown): Settings {
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return { ...defaultSettings };
  // Spread, not Object.assign: a stored "__proto__" key stays a plain key.
  const merged: Record<string, unknown> = { ...defaultSettings, ...(stored as Record<string, unknown>) };
  if (merged.previewMaxWidth === formerPreviewWidthDefault) merged.previewMaxWidth = defaultSettings.previewMaxWidth;
  return guardSettings(merged);
}

/** The stored record the page starts with, or the defaults when the host had none it could read; never saves. */
export function loadSettings(): Settings {
  return settingsFromStored(startupSettings());
}

/** Stores the whole record; a failure is swallowed, the record stays in force for the run. */
export async function saveSettings(settings: Settings): Promise<void> {
  try {
    await setSettings(settings);
  } catch {
    // The next successful save writes the change.
  }
}

/** What apply needs of the document element. */
export interface StyleRoot {
  style: { setProperty(name: string, value: string): void };
}

/** What apply needs of the body. */
export interface ThemeBody {
  className: string;
  setAttribute(name: string, value: string): void;
}

/** Restyles the page for the record: theme colours, theme class, density, fonts and sizes. */
export function applySettings(
  settings: Settings,
  root: StyleRoot = document.documentElement,
  body: ThemeBody = document.body,
): void {
  for (const [name, value] of Object.entries(colorsOf(settings.themeName))) root.style.setProperty(name, value);
  body.className = isDarkTheme(settings.themeName) ? 'theme-dark' : 'theme-light';
  body.setAttribute('data-theme', settings.themeName);
  const preset = densityPreset(settings.density);
  for (const [field, name] of Object.entries(densityVariables)) {
    root.style.setProperty(name, `${preset[field as keyof DensityPreset]}px`);
  }
  root.style.setProperty('--editor-font', fontStack(settings.editorFontFamily));
  root.style.setProperty('--editor-fs', `${settings.editorFontSize}px`);
  root.style.setProperty('--editor-lh', String(settings.editorLineHeight));
  root.style.setProperty('--preview-font', fontStack(settings.previewFontFamily));
  root.style.setProperty('--preview-fs', `${settings.previewFontSize}px`);
  root.style.setProperty('--preview-max-w', `${settings.previewMaxWidth}px`);
}
