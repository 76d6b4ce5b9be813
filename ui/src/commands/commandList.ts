import type { ViewMode } from '../settings/settings';
import type { ExportKind } from '../export/exportTypes';
import { aiServices, serviceDomain } from '../base/aiServices';

/** One entry of the command palette. */
export interface Command {
  id: string;
  group: string;
  label: string;
  icon?: string;
  /** Display text only; the palette binds no keys. */
  shortcut?: string;
  run: () => void;
}

/** The workspace state the labels describe. */
export interface CommandLabelState {
  isDark: boolean;
  focusMode: boolean;
  typewriter: boolean;
  outlineOpen: boolean;
  aiOpen: boolean;
  vaultOpen: boolean;
  sidebarOpen: boolean;
  wysiwyg: boolean;
}

export interface CommandActions {
  newTab(): void;
  openFile(): void;
  save(): void;
  saveAs(): void;
  closeTab(): void;
  find(): void;
  setViewMode(mode: ViewMode): void;
  toggleTheme(): void;
  toggleFocus(): void;
  toggleTypewriter(): void;
  toggleOutline(): void;
  toggleAI(): void;
  toggleVault(): void;
  toggleSidebar(): void;
  openSettings(): void;
  toggleWysiwyg(): void;
  exportAs(kind: ExportKind): void;
  openLink(url: string): void;
  copyText(): void;
  setDefaultOpener(): void;
}

// The palette opens these three of the AI pane's services.
const paletteAiServices = aiServices.filter((ai) => ['claude', 'chatgpt', 'perplexity'].includes(ai.id));

/**
 * Every command in palette order. Labels follow the state they are built
 * from, so the list is rebuilt when that state changes — and only then: the
 * actions are expected to be stable and to read the document at run time.
 */
export function buildCommands(s: CommandLabelState, a: CommandActions): Command[] {
  const show = (open: boolean, what: string) => (open ? `Hide ${what}` : `Show ${what}`);
  return [
    { id: 'file.new', group: 'File', label: 'New tab', icon: 'new', shortcut: 'Ctrl+T', run: a.newTab },
    { id: 'file.open', group: 'File', label: 'Open file…', icon: 'open', shortcut: 'Ctrl+O', run: a.openFile },
    { id: 'file.save', group: 'File', label: 'Save', icon: 'save', shortcut: 'Ctrl+S', run: a.save },
    { id: 'file.saveas', group: 'File', label: 'Save as…', icon: 'save-as', shortcut: 'Ctrl+Shift+S', run: a.saveAs },
    { id: 'file.close', group: 'File', label: 'Close tab', icon: 'x', shortcut: 'Ctrl+W', run: a.closeTab },
    { id: 'edit.find', group: 'Edit', label: 'Find & replace', icon: 'search', shortcut: 'Ctrl+F', run: a.find },
    { id: 'view.split', group: 'View', label: 'Split view', icon: 'split', run: () => a.setViewMode('split') },
    { id: 'view.editor', group: 'View', label: 'Editor only', icon: 'edit', run: () => a.setViewMode('editor') },
    { id: 'view.preview', group: 'View', label: 'Preview only', icon: 'eye', run: () => a.setViewMode('preview') },
    {
      id: 'view.theme',
      group: 'View',
      label: s.isDark ? 'Switch to light theme' : 'Switch to dark theme',
      icon: s.isDark ? 'sun' : 'moon',
      run: a.toggleTheme,
    },
    {
      id: 'view.focus',
      group: 'View',
      label: s.focusMode ? 'Exit focus mode' : 'Enter focus mode',
      icon: 'focus',
      shortcut: 'F11',
      run: a.toggleFocus,
    },
    {
      id: 'view.typewriter',
      group: 'View',
      label: s.typewriter ? 'Disable typewriter scrolling' : 'Enable typewriter scrolling',
      icon: 'edit',
      run: a.toggleTypewriter,
    },
    { id: 'view.outline', group: 'View', label: show(s.outlineOpen, 'outline'), icon: 'outline', shortcut: 'Ctrl+K', run: a.toggleOutline },
    { id: 'view.ai', group: 'View', label: show(s.aiOpen, 'AI panel'), icon: 'sparkle', shortcut: 'Ctrl+J', run: a.toggleAI },
    { id: 'view.vault', group: 'View', label: show(s.vaultOpen, 'vault'), icon: 'folder', shortcut: 'Ctrl+E', run: a.toggleVault },
    { id: 'view.sidebar', group: 'View', label: show(s.sidebarOpen, 'sidebar'), icon: 'sidebar-left', shortcut: 'Ctrl+B', run: a.toggleSidebar },
    { id: 'view.settings', group: 'View', label: 'Open settings…', icon: 'cog', shortcut: 'Ctrl+,', run: a.openSettings },
    {
      id: 'view.wysiwyg',
      group: 'View',
      label: s.wysiwyg ? 'Disable WYSIWYG style' : 'Enable WYSIWYG style',
      icon: 'edit',
      run: a.toggleWysiwyg,
    },
    { id: 'export.pdf', group: 'Export', label: 'Export to PDF', icon: 'pdf', run: () => a.exportAs('pdf') },
    { id: 'export.html', group: 'Export', label: 'Export to HTML', icon: 'html', run: () => a.exportAs('html') },
    { id: 'export.docx', group: 'Export', label: 'Export to DOCX', icon: 'docx', run: () => a.exportAs('docx') },
    ...paletteAiServices.map((ai) => ({
      id: `ai.${ai.id}`,
      group: 'AI',
      label: `Open ${ai.name} (${serviceDomain(ai)})`,
      icon: 'sparkle',
      run: () => a.openLink(ai.url),
    })),
    { id: 'ai.copy', group: 'AI', label: 'Copy markdown to clipboard for LLM', icon: 'sparkle', run: a.copyText },
    // The host registers the program for text/markdown itself; there is no settings page to send the user to.
    { id: 'help.default', group: 'Help', label: 'Set as default .md opener', icon: 'file-text', run: a.setDefaultOpener },
  ];
}
