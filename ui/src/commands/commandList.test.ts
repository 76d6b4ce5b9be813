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
};

function recordingActions() {
  const calls: unknown[][] = [];
  const actions = new Proxy({}, { get: (_t, name) => (...args: unknown[]) => calls.push([name, ...args]) });
  return { actions: actions as CommandActions, calls };
}

describe('command list', () => {
  it('has its ids in palette order', () => {
    expect(buildCommands(off, recordingActions().actions).map((c) => c.id)).toEqual([
      'file.new', 'file.open', 'file.save', 'file.saveas', 'file.close', 'edit.find',
      'view.split', 'view.editor', 'view.preview', 'view.theme', 'view.focus', 'view.typewriter',
      'view.outline', 'view.ai', 'view.vault', 'view.sidebar', 'view.settings', 'view.wysiwyg',
      'export.pdf', 'export.html', 'export.docx',
      'ai.claude', 'ai.chatgpt', 'ai.perplexity', 'ai.copy', 'help.default',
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
  ])('%s runs %j', (id, call) => {
    const { actions, calls } = recordingActions();
    buildCommands(off, actions).find((c) => c.id === id)!.run();
    expect(calls).toEqual([call]);
  });

  it('names each AI service with its domain', () => {
    const labels = buildCommands(off, recordingActions().actions)
      .filter((c) => c.group === 'AI')
      .map((c) => c.label);
    expect(labels).toEqual([
      'Open Claude (claude.ai)',
      'Open ChatGPT (chatgpt.com)',
      'Open Perplexity (perplexity.ai)',
      'Copy markdown to clipboard for LLM',
    ]);
  });
});
