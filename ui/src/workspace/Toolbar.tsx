import { memo } from 'react';
import type { ViewMode } from '../settings/settings';
import { Icon } from '../base/Icon';
import { ToolButton, ViewButton } from '../base/ToolButton';
import { toolbarShortcutOf } from '../commands/registry';
import { useRovingFocus } from '../base/useRovingFocus';
import { tabTitle } from '../documents/documentTab';
import type { ExportKind } from '../export/exportTypes';
import './chrome.css';

export interface ToolbarProps {
  filePath: string | undefined;
  dirty: boolean;
  viewMode: ViewMode;
  isDark: boolean;
  outlineOpen: boolean;
  aiOpen: boolean;
  vaultOpen: boolean;
  sidebarOpen: boolean;
  focusMode: boolean;
  onNew: () => void;
  onOpen: () => void;
  onSave: () => void;
  onSaveAs: () => void;
  onSetViewMode: (mode: ViewMode) => void;
  onExport: (kind: ExportKind) => void;
  onTheme: () => void;
  onToggleOutline: () => void;
  onToggleAI: () => void;
  onToggleVault: () => void;
  onToggleSidebar: () => void;
  onToggleFocus: () => void;
  onCommandPalette: () => void;
  onSettings: () => void;
  onFind: () => void;
}

const viewButtons = [
  { mode: 'editor', icon: 'edit', label: 'Editor only' },
  { mode: 'split', icon: 'split', label: 'Split view' },
  { mode: 'preview', icon: 'eye', label: 'Preview only' },
] as const;

const exportButtons = [
  { kind: 'pdf', icon: 'pdf', label: 'Export PDF' },
  { kind: 'html', icon: 'html', label: 'Export HTML' },
  { kind: 'docx', icon: 'docx', label: 'Export DOCX' },
] as const;

const Divider = () => <div className="toolbar-divider" role="separator" aria-orientation="vertical" />;

/** The bar across the top of the window. */
export const Toolbar = memo(function Toolbar(props: ToolbarProps) {
  const { filePath, dirty, viewMode, isDark } = props;
  const roving = useRovingFocus<HTMLElement>('button');
  return (
    <header className="toolbar" role="toolbar" aria-label="Toolbar" ref={roving.ref} onKeyDown={roving.onKeyDown}>
      <ToolButton icon="sidebar-left" label="Sidebar" shortcut={toolbarShortcutOf('view.sidebar')} active={props.sidebarOpen} onClick={props.onToggleSidebar} />
      <Divider />
      <div className="toolbar-group">
        <ToolButton icon="new" label="New" shortcut={toolbarShortcutOf('file.new')} onClick={props.onNew} />
        <ToolButton icon="open" label="Open" shortcut={toolbarShortcutOf('file.open')} onClick={props.onOpen} />
        <ToolButton icon="save" label="Save" shortcut={toolbarShortcutOf('file.save')} onClick={props.onSave} />
        <ToolButton icon="save-as" label="Save As" shortcut={toolbarShortcutOf('file.saveas')} onClick={props.onSaveAs} />
      </div>
      <Divider />
      <div className="toolbar-group view-toggle" role="group" aria-label="View mode">
        {viewButtons.map((b) => (
          <ViewButton key={b.mode} icon={b.icon} label={b.label} active={viewMode === b.mode} onClick={() => props.onSetViewMode(b.mode)} />
        ))}
      </div>
      <Divider />
      <div className="toolbar-file" title={filePath || 'Unsaved document'}>
        <Icon name="file-text" size={14} />
        <span className="file-name">{tabTitle({ filePath })}</span>
        {dirty && (
          <span className="dirty-indicator" title="Unsaved changes">
            {'\u2022'}
          </span>
        )}
      </div>
      <div className="toolbar-spacer" />
      <ToolButton icon="search" label="Find & replace" shortcut={toolbarShortcutOf('edit.find')} onClick={props.onFind} />
      <ToolButton icon="command" label="Command palette" shortcut={toolbarShortcutOf('view.palette')} onClick={props.onCommandPalette} />
      <ToolButton icon="focus" label="Focus mode" shortcut={toolbarShortcutOf('view.focus')} active={props.focusMode} onClick={props.onToggleFocus} />
      <ToolButton icon="folder" label="Vault" shortcut={toolbarShortcutOf('view.vault')} active={props.vaultOpen} onClick={props.onToggleVault} />
      <ToolButton icon="outline" label="Outline" shortcut={toolbarShortcutOf('view.outline')} active={props.outlineOpen} onClick={props.onToggleOutline} />
      <ToolButton icon="sparkle" label="AI tools" shortcut={toolbarShortcutOf('view.ai')} active={props.aiOpen} onClick={props.onToggleAI} />
      <ToolButton icon={isDark ? 'sun' : 'moon'} label="Toggle theme" onClick={props.onTheme} />
      <ToolButton icon="cog" label="Settings" shortcut={toolbarShortcutOf('view.settings')} onClick={props.onSettings} />
      <Divider />
      <div className="toolbar-group export-group">
        {exportButtons.map((b) => (
          <ToolButton key={b.kind} icon={b.icon} label={b.label} onClick={() => props.onExport(b.kind)} />
        ))}
      </div>
    </header>
  );
});
