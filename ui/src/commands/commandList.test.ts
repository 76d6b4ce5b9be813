import { describe, expect, it } from 'vitest';
import { buildCommands, type CommandActions, type CommandLabelState } from './commandList';

const off: CommandLabelState = {
  isDark: false,
  focusMode: false,
  typewriter: false,
  outlineOpen: false,
  aiOpen: false,
  vaultOpen: false,
  sidebarOpen: false,
  wysiwyg: false,
  vimKeys: false,
};
const on: CommandLabelState = {
  isDark: true,
  focusMode: true,
  typewriter: true,
  outlineOpen: true,
  aiOpen: true,
  vaultOpen: true,
  sidebarOpen: true,
  wysiwyg: true,
  vimKeys: true,
};

function recordingActions() {
  const calls: unknown[][] = [];
  const actions = new Proxy({}, { get: (_t, name) => (...args: unknown[]) => calls.push([name, ...args]) });
  return { actions: actions as CommandActions, calls };
}

describe('command list', () => {
  // Labels and icons as they read with every switch off and a light theme.
  it('lists every command in palette order with its group, label, icon and shortcut', () => {
    const rows = buildCommands(off, recordingActions().actions).map((c) => [c.id, c.group, c.label, c.icon, c.shortcut]);
    expect(rows).toEqual([
      ['file.new', 'File', 'New tab', 'new', 'Ctrl+T'],
      ['file.open', 'File', 'Open file…', 'open', 'Ctrl+O'],
      ['file.save', 'File', 'Save', 'save', 'Ctrl+S'],
      ['file.saveas', 'File', 'Save as…', 'save-as', 'Ctrl+Shift+S'],
      ['file.history', 'File', 'File history…', 'clock', undefined],
      ['file.close', 'File', 'Close tab', 'x', 'Ctrl+W'],
      ['edit.find', 'Edit', 'Find & replace', 'search', 'Ctrl+F'],
      ['edit.vim', 'Edit', 'Enable Vim keys', 'edit', undefined],
      ['view.split', 'View', 'Split view', 'split', undefined],
      ['view.editor', 'View', 'Editor only', 'edit', undefined],
      ['view.preview', 'View', 'Preview only', 'eye', undefined],
      ['view.theme', 'View', 'Switch to dark theme', 'moon', undefined],
      ['view.focus', 'View', 'Enter focus mode', 'focus', 'F11'],
      ['view.typewriter', 'View', 'Enable typewriter scrolling', 'edit', undefined],
      ['view.outline', 'View', 'Show outline', 'outline', 'Ctrl+K'],
      ['view.ai', 'View', 'Show AI panel', 'sparkle', 'Ctrl+J'],
      ['view.vault', 'View', 'Show vault', 'folder', 'Ctrl+E'],
      ['view.sidebar', 'View', 'Show sidebar', 'sidebar-left', 'Ctrl+B'],
      ['view.settings', 'View', 'Open settings…', 'cog', 'Ctrl+,'],
      ['view.wysiwyg', 'View', 'Enable WYSIWYG style', 'edit', undefined],
      ['export.pdf', 'Export', 'Export to PDF', 'pdf', undefined],
      ['export.html', 'Export', 'Export to HTML', 'html', undefined],
      ['export.docx', 'Export', 'Export to DOCX', 'docx', undefined],
      ['ai.claude', 'AI', 'Open Claude (claude.ai)', 'sparkle', undefined],
      ['ai.chatgpt', 'AI', 'Open ChatGPT (chatgpt.com)', 'sparkle', undefined],
      ['ai.perplexity', 'AI', 'Open Perplexity (perplexity.ai)', 'sparkle', undefined],
      ['ai.copy', 'AI', 'Copy markdown to clipboard for LLM', 'sparkle', undefined],
      ['help.default', 'Help', 'Set as default .md opener', 'file-text', undefined],
    ]);
  });

  it.each([
    ['view.theme', 'Switch to dark theme', 'moon', 'Switch to light theme', 'sun'],
    ['view.focus', 'Enter focus mode', 'focus', 'Exit focus mode', 'focus'],
    ['view.typewriter', 'Enable typewriter scrolling', 'edit', 'Disable typewriter scrolling', 'edit'],
    ['view.outline', 'Show outline', 'outline', 'Hide outline', 'outline'],
    ['view.ai', 'Show AI panel', 'sparkle', 'Hide AI panel', 'sparkle'],
    ['view.vault', 'Show vault', 'folder', 'Hide vault', 'folder'],
    ['view.sidebar', 'Show sidebar', 'sidebar-left', 'Hide sidebar', 'sidebar-left'],
    ['view.wysiwyg', 'Enable WYSIWYG style', 'edit', 'Disable WYSIWYG style', 'edit'],
    ['edit.vim', 'Enable Vim keys', 'edit', 'Disable Vim keys', 'edit'],
  ])('labels %s after the state', (id, offLabel, offIcon, onLabel, onIcon) => {
    const find = (s: CommandLabelState) => buildCommands(s, recordingActions().actions).find((c) => c.id === id)!;
    expect([find(off).label, find(off).icon]).toEqual([offLabel, offIcon]);
    expect([find(on).label, find(on).icon]).toEqual([onLabel, onIcon]);
  });

  it.each([
    ['view.split', ['setViewMode', 'split']],
    ['view.preview', ['setViewMode', 'preview']],
    ['export.docx', ['exportAs', 'docx']],
    ['ai.claude', ['openLink', 'https://claude.ai']],
    ['ai.chatgpt', ['openLink', 'https://chatgpt.com']],
    ['ai.perplexity', ['openLink', 'https://www.perplexity.ai']],
    ['file.close', ['closeTab']],
    ['help.default', ['setDefaultOpener']],
    ['edit.vim', ['toggleVimKeys']],
  ])('%s runs %j', (id, call) => {
    const { actions, calls } = recordingActions();
    buildCommands(off, actions).find((c) => c.id === id)!.run();
    expect(calls).toEqual([call]);
  });
});
