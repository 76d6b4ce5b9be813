import { beforeEach, describe, expect, it, vi } from 'vitest';
import { setSettings, startupSettings } from '../host/hostClient';
import { colorVariables, themeColors } from './themeColors';
import { densityPresets, densityVariables } from './density';
import {
  applySettings,
  defaultSettings,
  fontStack,
  isDarkTheme,
  loadSettings,
  saveSettings,
  settingsFromStored,
  themes,
  type Settings,
} from './settings';

vi.mock('../host/hostClient', () => ({ startupSettings: vi.fn(), setSettings: vi.fn() }));

const stored = vi.mocked(startupSettings);
const save = vi.mocked(setSettings);

beforeEach(() => {
  stored.mockReset();
  save.mockReset();
});

describe('loading the settings', () => {
  it.each<[string, unknown, Partial<Settings>]>([
    ['only a theme', { themeName: 'nord' }, { themeName: 'nord' }],
    ['the former preview width default', { previewMaxWidth: 780 }, { previewMaxWidth: 1100 }],
    ['a chosen preview width', { previewMaxWidth: 800 }, { previewMaxWidth: 800 }],
    ['an unknown key travels along', { themeName: 'sepia', pinned: ['a.md'] }, { themeName: 'sepia', pinned: ['a.md'] }],
    ['a size outside the dialog range but usable', { editorFontSize: 30 }, { editorFontSize: 30 }],
    ['a hand-picked line height', { editorLineHeight: 1.33 }, { editorLineHeight: 1.33 }],
    ['cascadia in the editor', { editorFontFamily: 'cascadia' }, { editorFontFamily: 'cascadia' }],
    ['cascadia in the preview', { previewFontFamily: 'cascadia' }, { previewFontFamily: 'cascadia' }],
    ['a dragged pane width', { vaultPaneWidth: 344 }, { vaultPaneWidth: 344 }],
    ['a pane width beyond what the workspace draws', { aiPaneWidth: 900 }, { aiPaneWidth: 900 }],
    ['every switch flipped', { wysiwyg: true, wordWrap: false, vaultOpenByDefault: true }, { wysiwyg: true, wordWrap: false, vaultOpenByDefault: true }],
    ['Vim keys switched on', { vimKeys: true }, { vimKeys: true }],
    ['a record from before Vim keys', { themeName: 'nord', wysiwyg: true }, { themeName: 'nord', wysiwyg: true, vimKeys: false }],
    ['the last session switched off', { restoreSession: false }, { restoreSession: false }],
    ['a record from before sessions reopen', { vimKeys: true }, { vimKeys: true, restoreSession: true }],
    ['a chosen image folder', { imageFolder: '../shared pictures' }, { imageFolder: '../shared pictures' }],
    ['images saved beside the document', { imageFolder: '' }, { imageFolder: '' }],
  ])('%s', (_name, answer, expected) => {
    stored.mockReturnValue(answer);
    expect(loadSettings()).toEqual({ ...defaultSettings, ...expected });
  });

  it.each<[string, unknown]>([
    ['null (none the host could read)', null],
    ['a string', 'tokyo-night'],
    ['a number', 42],
    ['an array', [{ themeName: 'nord' }]],
  ])('a stored value that is %s gives the defaults', (_name, answer) => {
    stored.mockReturnValue(answer);
    expect(loadSettings()).toEqual(defaultSettings);
  });

  it('loading never saves, not even a record it mended', () => {
    stored.mockReturnValue({ previewMaxWidth: 780 });
    loadSettings();
    expect(save).not.toHaveBeenCalled();
  });

  it('returns a record of its own, not the shared defaults', () => {
    stored.mockReturnValue(null);
    const loaded = loadSettings();
    loaded.themeName = 'nord';
    expect(defaultSettings.themeName).toBe('tokyo-night');
  });
});

describe('guarding a hand-edited record', () => {
  it.each<[string, Record<string, unknown>]>([
    ['unknown theme', { themeName: 'dracula' }],
    ['theme of the wrong type', { themeName: 3 }],
    ['unknown density', { density: 'huge' }],
    ['unknown editor font', { editorFontFamily: 'comic' }],
    ['unknown preview font', { previewFontFamily: 'comic' }],
    ['a key the font table only inherits', { previewFontFamily: 'toString' }],
    ['font size as text', { editorFontSize: '16' }],
    ['fractional font size', { previewFontSize: 16.5 }],
    ['zero font size', { editorFontSize: 0 }],
    ['negative font size', { previewFontSize: -4 }],
    ['enormous font size', { editorFontSize: 1e9 }],
    ['non-finite line height', { editorLineHeight: null }],
    ['zero line height', { editorLineHeight: 0 }],
    ['zero tab size', { editorTabSize: 0 }],
    ['fractional tab size', { editorTabSize: 2.5 }],
    ['preview width as text', { previewMaxWidth: '780' }],
    ['tiny preview width', { previewMaxWidth: 10 }],
    ['pane width as text', { outlinePaneWidth: '300' }],
    ['fractional pane width', { recentPaneWidth: 260.5 }],
    ['zero pane width', { aiPaneWidth: 0 }],
    ['enormous pane width', { vaultPaneWidth: 1e9 }],
    ['switch as text', { showLineNumbers: 'false' }],
    ['switch as number', { spellCheck: 1 }],
    ['Vim keys as text', { vimKeys: 'true' }],
    ['session switch as text', { restoreSession: 'no' }],
    ['image folder as a number', { imageFolder: 3 }],
    ['image folder holding a NUL', { imageFolder: 'assets\0' }],
    ['negative history days', { historyDays: -1 }],
    ['fractional history days', { historyDays: 1.5 }],
    ['history days as text', { historyDays: '14' }],
    ['history days past ten years', { historyDays: 3651 }],
    ['zero history size', { historyMegabytes: 0 }],
    ['history size as text', { historyMegabytes: '200' }],
    ['unknown startup view', { startupView: 'both' }],
    ['startup view of the wrong type', { startupView: ['split'] }],
  ])('%s falls back to that field default alone', (_name, record) => {
    const keep = { themeName: 'github-light', density: 'spacious', extra: { a: 1 } };
    const input = { ...keep, ...record };
    const expected: Record<string, unknown> = { ...defaultSettings, ...keep };
    for (const field of Object.keys(record)) expected[field] = defaultSettings[field];
    expect(settingsFromStored(input)).toEqual(expected);
  });

  it('keeps a stored "__proto__" key as data without touching the prototype', () => {
    const record = settingsFromStored(JSON.parse('{"__proto__": {"themeName": "nord"}, "density": "compact"}'));
    expect(record.themeName).toBe('tokyo-night');
    expect(record.density).toBe('compact');
    expect(Object.getPrototypeOf(record)).toBe(Object.prototype);
  });
});

describe('saving the settings', () => {
  it('sends the whole record, unknown keys included', async () => {
    save.mockResolvedValue();
    const record = { ...defaultSettings, themeName: 'sepia', pinned: true };
    await saveSettings(record);
    expect(save).toHaveBeenCalledWith(record);
  });

  it('swallows a failure', async () => {
    save.mockRejectedValue('disk full');
    await expect(saveSettings({ ...defaultSettings })).resolves.toBeUndefined();
  });
});

describe('dark test', () => {
  it.each(themes.map((t) => [t.name, t.dark] as const))('%s dark: %s', (name, dark) => {
    expect(isDarkTheme(name)).toBe(dark);
  });

  it.each(['', 'Nord', 'dracula', 'tokyo-night '])('%j counts as light', (name) => {
    expect(isDarkTheme(name)).toBe(false);
  });
});

describe('look tables', () => {
  it.each(themes.map((t) => t.name))('%s sets all sixteen colours to colour values', (name) => {
    expect(Object.keys(themeColors[name])).toEqual([...colorVariables]);
    for (const value of Object.values(themeColors[name])) expect(value).toMatch(/^(#[0-9a-f]{6}|rgba\(\d+, \d+, \d+, 0\.\d+\))$/);
  });

  it('every theme row differs from every other', () => {
    const rows = themes.map((t) => JSON.stringify(themeColors[t.name]));
    expect(new Set(rows).size).toBe(themes.length);
  });

  it.each(Object.keys(densityPresets))('%s gives a whole pixel size for all twelve properties', (name) => {
    const preset = densityPresets[name];
    expect(Object.keys(preset).sort()).toEqual(Object.keys(densityVariables).sort());
    for (const value of Object.values(preset)) expect(Number.isInteger(value) && value > 0).toBe(true);
  });
});

describe('font stacks', () => {
  it('an unknown key gets the default stack', () => {
    expect(fontStack('toString')).toBe(fontStack('inter'));
  });
});

function fakePage() {
  const props = new Map<string, string>();
  const attrs = new Map<string, string>();
  const root = { style: { setProperty: (name: string, value: string) => void props.set(name, value) } };
  const body = { className: 'stale focus-active', setAttribute: (name: string, value: string) => void attrs.set(name, value) };
  return { props, attrs, root, body };
}

describe('applying the settings', () => {
  it('sets colours, theme class, data attribute, density and fonts', () => {
    const page = fakePage();
    applySettings({ ...defaultSettings }, page.root, page.body);
    expect(page.body.className).toBe('theme-dark');
    expect(page.attrs.get('data-theme')).toBe('tokyo-night');
    expect(Object.fromEntries(page.props)).toEqual({
      '--bg': '#16181f',
      '--bg-elevated': '#1e2029',
      '--bg-panel': '#1a1c23',
      '--bg-hover': '#282a35',
      '--bg-active': '#353844',
      '--fg': '#c8d3f5',
      '--fg-secondary': '#a9b1d6',
      '--fg-muted': '#9298a7',
      '--border': '#2d2f3a',
      '--border-subtle': '#232530',
      '--accent': '#7dd3fc',
      '--accent-fg': '#0b1220',
      '--accent-soft': 'rgba(125, 211, 252, 0.12)',
      '--danger': '#f7768e',
      '--warning': '#e0af68',
      '--success': '#9ece6a',
      '--toolbar-min-h': '36px',
      '--toolbar-pad-y': '4px',
      '--toolbar-pad-x': '8px',
      '--icon-btn-size': '28px',
      '--icon-size': '15px',
      '--statusbar-min-h': '22px',
      '--statusbar-fs': '11px',
      '--pane-header-pad-y': '8px',
      '--preview-pad-y': '12px',
      '--preview-pad-x': '18px',
      '--editor-pad-y': '10px',
      '--editor-pad-x': '16px',
      '--editor-font': '"Inter", "Segoe UI", system-ui, sans-serif, "Noto Color Emoji", "Apple Color Emoji", "Segoe UI Emoji"',
      '--editor-fs': '16px',
      '--editor-lh': '1.75',
      '--preview-font': '"Inter", "Segoe UI", system-ui, sans-serif, "Noto Color Emoji", "Apple Color Emoji", "Segoe UI Emoji"',
      '--preview-fs': '17px',
      '--preview-max-w': '1100px',
    });
  });

  it.each([
    ['sepia', 'theme-light', '#f4ecd8', '#7a4d12'],
    ['nord', 'theme-dark', '#2e3440', '#abd3de'],
    ['solarized-light', 'theme-light', '#fdf6e3', '#1b6294'],
    ['github-dark', 'theme-dark', '#0d1117', '#58a6ff'],
  ])('%s gives %s', (themeName, bodyClass, bg, accent) => {
    const page = fakePage();
    applySettings({ ...defaultSettings, themeName }, page.root, page.body);
    expect(page.body.className).toBe(bodyClass);
    expect(page.attrs.get('data-theme')).toBe(themeName);
    expect([page.props.get('--bg'), page.props.get('--accent')]).toEqual([bg, accent]);
  });

  it.each([
    ['compact', '30px', '10px', '24px'],
    ['spacious', '46px', '12px', '32px'],
  ])('%s density', (density, toolbar, statusFs, iconBtn) => {
    const page = fakePage();
    applySettings({ ...defaultSettings, density }, page.root, page.body);
    expect(page.props.get('--toolbar-min-h')).toBe(toolbar);
    expect(page.props.get('--statusbar-fs')).toBe(statusFs);
    expect(page.props.get('--icon-btn-size')).toBe(iconBtn);
  });

  it('fonts, sizes and width follow the record', () => {
    const page = fakePage();
    const record = {
      ...defaultSettings,
      editorFontFamily: 'cascadia',
      editorFontSize: 13,
      editorLineHeight: 1.4,
      previewFontFamily: 'georgia',
      previewFontSize: 21,
      previewMaxWidth: 640,
    };
    applySettings(record, page.root, page.body);
    expect(page.props.get('--editor-font')).toBe('"Cascadia Code", "Consolas", ui-monospace, monospace, "Noto Color Emoji", "Apple Color Emoji", "Segoe UI Emoji"');
    expect(page.props.get('--editor-fs')).toBe('13px');
    expect(page.props.get('--editor-lh')).toBe('1.4');
    expect(page.props.get('--preview-font')).toBe('Georgia, "Iowan Old Style", "Times New Roman", serif, "Noto Color Emoji", "Apple Color Emoji", "Segoe UI Emoji"');
    expect(page.props.get('--preview-fs')).toBe('21px');
    expect(page.props.get('--preview-max-w')).toBe('640px');
  });
});
