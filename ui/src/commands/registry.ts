import type { ViewMode } from '../settings/settings';
import type { ExportKind } from '../export/exportTypes';
import { aiServices, serviceDomain } from '../base/aiServices';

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
  vimKeys: boolean;
}

/** What the workspace lets a command do. */
export interface CommandActions {
  newTab(): void;
  openFile(): void;
  save(): void;
  saveAs(): void;
  /** Lists the active document's kept versions. */
  showHistory(): void;
  closeTab(): void;
  nextTab(): void;
  previousTab(): void;
  find(): void;
  /** Ends focus mode and closes the find panel, whichever are on. */
  escape(): void;
  togglePalette(): void;
  setViewMode(mode: ViewMode): void;
  cycleViewMode(): void;
  toggleTheme(): void;
  toggleFocus(): void;
  toggleTypewriter(): void;
  toggleOutline(): void;
  toggleAI(): void;
  toggleVault(): void;
  toggleSidebar(): void;
  openSettings(): void;
  toggleWysiwyg(): void;
  toggleVimKeys(): void;
  exportAs(kind: ExportKind): void;
  openLink(url: string): void;
  copyText(): void;
  setDefaultOpener(): void;
}

/** A key that runs a command. */
export interface KeyBinding {
  /** As the user reads it ("Ctrl+Shift+S"); the key and modifiers to match are read from it. */
  keys: string;
  /** Matches with Shift held too; otherwise Shift must be as written. */
  orShift?: boolean;
  /** The command runs and the web view still handles the key as well. */
  leaveToView?: boolean;
  /** The toolbar's tooltip names this key instead of the command's first. */
  onToolbar?: boolean;
}

type Text = string | ((state: CommandLabelState) => string);

/** One user command, declared once; the palette, keymap and tooltips are read from these. */
export interface CommandSpec {
  id: string;
  /** How the palette lists it; absent for commands reached only by keys and buttons. */
  palette?: { group: string; label: Text; icon: Text };
  keys?: readonly KeyBinding[];
  run(actions: CommandActions): void;
}

// The palette opens these three of the AI pane's services.
const paletteAiServices = aiServices.filter((ai) => ['claude', 'chatgpt', 'perplexity'].includes(ai.id));

const showOrHide = (open: (s: CommandLabelState) => boolean, what: string) => (s: CommandLabelState) =>
  open(s) ? `Hide ${what}` : `Show ${what}`;

/** Every command; those the palette lists come in its order. */
export const commandTable: readonly CommandSpec[] = [
  {
    id: 'file.new',
    palette: { group: 'File', label: 'New tab', icon: 'new' },
    keys: [{ keys: 'Ctrl+T' }, { keys: 'Ctrl+N', orShift: true, onToolbar: true }],
    run: (a) => a.newTab(),
  },
  {
    id: 'file.open',
    palette: { group: 'File', label: 'Open file…', icon: 'open' },
    keys: [{ keys: 'Ctrl+O', orShift: true }],
    run: (a) => a.openFile(),
  },
  {
    id: 'file.save',
    palette: { group: 'File', label: 'Save', icon: 'save' },
    keys: [{ keys: 'Ctrl+S' }],
    run: (a) => a.save(),
  },
  {
    id: 'file.saveas',
    palette: { group: 'File', label: 'Save as…', icon: 'save-as' },
    keys: [{ keys: 'Ctrl+Shift+S' }],
    run: (a) => a.saveAs(),
  },
  {
    id: 'file.history',
    palette: { group: 'File', label: 'File history…', icon: 'clock' },
    run: (a) => a.showHistory(),
  },
  {
    id: 'file.close',
    palette: { group: 'File', label: 'Close tab', icon: 'x' },
    keys: [{ keys: 'Ctrl+W', orShift: true }],
    run: (a) => a.closeTab(),
  },
  { id: 'tab.next', keys: [{ keys: 'Ctrl+Tab' }], run: (a) => a.nextTab() },
  { id: 'tab.previous', keys: [{ keys: 'Ctrl+Shift+Tab' }], run: (a) => a.previousTab() },
  {
    id: 'edit.find',
    palette: { group: 'Edit', label: 'Find & replace', icon: 'search' },
    keys: [{ keys: 'Ctrl+F', orShift: true }],
    run: (a) => a.find(),
  },
  {
    id: 'edit.vim',
    palette: { group: 'Edit', label: (s) => (s.vimKeys ? 'Disable Vim keys' : 'Enable Vim keys'), icon: 'edit' },
    run: (a) => a.toggleVimKeys(),
  },
  { id: 'view.palette', keys: [{ keys: 'Ctrl+P' }], run: (a) => a.togglePalette() },
  { id: 'view.escape', keys: [{ keys: 'Escape', orShift: true, leaveToView: true }], run: (a) => a.escape() },
  {
    id: 'view.split',
    palette: { group: 'View', label: 'Split view', icon: 'split' },
    run: (a) => a.setViewMode('split'),
  },
  {
    id: 'view.editor',
    palette: { group: 'View', label: 'Editor only', icon: 'edit' },
    run: (a) => a.setViewMode('editor'),
  },
  {
    id: 'view.preview',
    palette: { group: 'View', label: 'Preview only', icon: 'eye' },
    run: (a) => a.setViewMode('preview'),
  },
  { id: 'view.cycle', keys: [{ keys: 'Ctrl+\\', orShift: true }], run: (a) => a.cycleViewMode() },
  {
    id: 'view.theme',
    palette: {
      group: 'View',
      label: (s) => (s.isDark ? 'Switch to light theme' : 'Switch to dark theme'),
      icon: (s) => (s.isDark ? 'sun' : 'moon'),
    },
    run: (a) => a.toggleTheme(),
  },
  {
    id: 'view.focus',
    palette: { group: 'View', label: (s) => (s.focusMode ? 'Exit focus mode' : 'Enter focus mode'), icon: 'focus' },
    keys: [{ keys: 'F11', orShift: true }],
    run: (a) => a.toggleFocus(),
  },
  {
    id: 'view.typewriter',
    palette: {
      group: 'View',
      label: (s) => (s.typewriter ? 'Disable typewriter scrolling' : 'Enable typewriter scrolling'),
      icon: 'edit',
    },
    run: (a) => a.toggleTypewriter(),
  },
  {
    id: 'view.outline',
    palette: { group: 'View', label: showOrHide((s) => s.outlineOpen, 'outline'), icon: 'outline' },
    keys: [{ keys: 'Ctrl+K', orShift: true }],
    run: (a) => a.toggleOutline(),
  },
  {
    id: 'view.ai',
    palette: { group: 'View', label: showOrHide((s) => s.aiOpen, 'AI panel'), icon: 'sparkle' },
    keys: [{ keys: 'Ctrl+J', orShift: true }],
    run: (a) => a.toggleAI(),
  },
  {
    id: 'view.vault',
    palette: { group: 'View', label: showOrHide((s) => s.vaultOpen, 'vault'), icon: 'folder' },
    keys: [{ keys: 'Ctrl+E', orShift: true }],
    run: (a) => a.toggleVault(),
  },
  {
    id: 'view.sidebar',
    palette: { group: 'View', label: showOrHide((s) => s.sidebarOpen, 'sidebar'), icon: 'sidebar-left' },
    keys: [{ keys: 'Ctrl+B', orShift: true }],
    run: (a) => a.toggleSidebar(),
  },
  {
    id: 'view.settings',
    palette: { group: 'View', label: 'Open settings…', icon: 'cog' },
    keys: [{ keys: 'Ctrl+,', orShift: true }],
    run: (a) => a.openSettings(),
  },
  {
    id: 'view.wysiwyg',
    palette: {
      group: 'View',
      label: (s) => (s.wysiwyg ? 'Disable WYSIWYG style' : 'Enable WYSIWYG style'),
      icon: 'edit',
    },
    run: (a) => a.toggleWysiwyg(),
  },
  {
    id: 'export.pdf',
    palette: { group: 'Export', label: 'Export to PDF', icon: 'pdf' },
    run: (a) => a.exportAs('pdf'),
  },
  {
    id: 'export.html',
    palette: { group: 'Export', label: 'Export to HTML', icon: 'html' },
    run: (a) => a.exportAs('html'),
  },
  {
    id: 'export.docx',
    palette: { group: 'Export', label: 'Export to DOCX', icon: 'docx' },
    run: (a) => a.exportAs('docx'),
  },
  ...paletteAiServices.map(
    (ai): CommandSpec => ({
      id: `ai.${ai.id}`,
      palette: { group: 'AI', label: `Open ${ai.name} (${serviceDomain(ai)})`, icon: 'sparkle' },
      run: (a) => a.openLink(ai.url),
    }),
  ),
  {
    id: 'ai.copy',
    palette: { group: 'AI', label: 'Copy markdown to clipboard for LLM', icon: 'sparkle' },
    run: (a) => a.copyText(),
  },
  // The host registers the program for text/markdown itself; there is no settings page to send the user to.
  {
    id: 'help.default',
    palette: { group: 'Help', label: 'Set as default .md opener', icon: 'file-text' },
    run: (a) => a.setDefaultOpener(),
  },
];

const byId = new Map(commandTable.map((command) => [command.id, command]));

/** The command with the id; an unknown id is a mistake in the code, so it throws. */
export function command(id: string): CommandSpec {
  const found = byId.get(id);
  if (!found) throw new Error(`No command ${id}`);
  return found;
}

/** The key text shown beside a command (palette, tab bar): its first key's. */
export function shortcutOf(id: string): string | undefined {
  return command(id).keys?.[0]?.keys;
}

/** The key text in a toolbar button's tooltip: the key marked for the toolbar, else the first. */
export function toolbarShortcutOf(id: string): string | undefined {
  const keys = command(id).keys;
  return (keys?.find((binding) => binding.onToolbar) ?? keys?.[0])?.keys;
}
