import { useCallback, useEffect, useRef, useState } from 'react';
import { EditorPane, type CursorPosition, type EditorHandle } from '../editor/EditorPane';
import { PreviewPane } from '../render/PreviewPane';
import { invoke, onOpenExternal, openExternalLink } from './hostClient';
import { applySettings, defaultSettings, isDarkTheme, loadSettings, saveSettings, type Settings, type ViewMode } from './settings';
import { isDirty } from './documentTab';
import { runExport, type ExportKind } from './exportCommand';
import { useDocuments } from './useDocuments';
import { useToast } from './useToast';
import { Toast } from './Toast';
import { useGlobalShortcuts } from './useGlobalShortcuts';
import { useFileDrop } from './useFileDrop';
import { useCloseGuard } from './useCloseGuard';
import { useStableActions } from './useStableActions';
import { activeTab } from './workspaceState';
import './workspace.css';

const nextViewMode: Record<ViewMode, ViewMode> = { split: 'editor', editor: 'preview', preview: 'split' };

/** The root of the page: owns every piece of changing state and lays out the window. */
export function Workspace() {
  const { message: toast, show } = useToast();
  const docs = useDocuments(show);
  const [settings, setSettingsInForce] = useState<Settings>(() => ({ ...defaultSettings }));
  const [viewMode, setViewMode] = useState<ViewMode>('split');
  const [sidebarOpen, setSidebarOpen] = useState(false);
  const [vaultOpen, setVaultOpen] = useState(false);
  const [outlineOpen, setOutlineOpen] = useState(false);
  const [aiOpen, setAiOpen] = useState(false);
  const [focusMode, setFocusMode] = useState(false);
  const [typewriter, setTypewriter] = useState(false);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [findOpen, setFindOpen] = useState(false);
  const [welcomeOpen, setWelcomeOpen] = useState(false);
  const [cursor, setCursor] = useState<CursorPosition | null>(null);
  const [scrollRatio, setScrollRatio] = useState(0);
  const editor = useRef<EditorHandle>(null);

  const active = docs.active;
  const dirty = isDirty(active);
  const isDark = isDarkTheme(settings.themeName);

  useEffect(() => applySettings(settings), [settings]);

  const changeSettings = useCallback((record: Settings) => {
    setSettingsInForce(record);
    void saveSettings(record);
  }, []);

  const actions = useStableActions({
    toggleTheme: () => changeSettings({ ...settings, themeName: isDark ? 'github-light' : 'tokyo-night' }),
    toggleWysiwyg: () => changeSettings({ ...settings, wysiwyg: !settings.wysiwyg }),
    exportAs: (kind: ExportKind) => void runExport(kind, activeTab(docs.current()), isDark, show),
    openLink: (url: string) => void openExternalLink(url).catch(() => {}),
    copyText: () => {
      const text = activeTab(docs.current()).content;
      navigator.clipboard.writeText(text).then(
        () => show('Copied to clipboard'),
        () => show('Clipboard denied'),
      );
    },
    setDefaultOpener: () => void invoke('open_default_apps_settings').catch(() => {}),
    jumpTo: (line: number) => editor.current?.jumpToLine(line),
    insert: (text: string) => editor.current?.insertAtCursor(text),
  });

  // Startup: the loaded record replaces the defaults; the first-run answer opens the welcome dialog.
  useEffect(() => {
    let live = true;
    (async () => {
      const loaded = await loadSettings();
      if (!live) return;
      setSettingsInForce(loaded);
      setViewMode(loaded.startupView);
      setOutlineOpen(loaded.outlineOpenByDefault);
      setAiOpen(loaded.aiOpenByDefault);
      setVaultOpen(loaded.vaultOpenByDefault);
      const answer = await invoke<{ is_first_run?: boolean }>('first_run_check').catch(() => null);
      if (live && answer?.is_first_run === true) setWelcomeOpen(true);
    })();
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    let stop: (() => void) | undefined;
    let gone = false;
    onOpenExternal((path) => docs.openPath(path)).then(
      (unlisten) => (gone ? unlisten() : (stop = unlisten)),
      () => {},
    );
    return () => {
      gone = true;
      stop?.();
    };
  }, [docs.openPath]);

  useFileDrop(docs.openText);
  useCloseGuard(() => docs.current().tabs.filter(isDirty).length);

  useGlobalShortcuts({
    settings: () => setSettingsOpen(true),
    palette: () => setPaletteOpen((open) => !open),
    find: () => setFindOpen(true),
    focus: () => setFocusMode((on) => !on),
    escape: () => {
      setFocusMode(false);
      setFindOpen(false);
    },
    newTab: docs.newTab,
    closeTab: docs.closeActive,
    nextTab: docs.nextTab,
    previousTab: docs.previousTab,
    open: docs.openFile,
    save: docs.save,
    saveAs: docs.saveAs,
    cycleView: () => setViewMode((mode) => nextViewMode[mode]),
    sidebar: () => setSidebarOpen((open) => !open),
    ai: () => setAiOpen((open) => !open),
    outline: () => setOutlineOpen((open) => !open),
    vault: () => setVaultOpen((open) => !open),
  });

  // Focus mode is for writing, so it shows the editor even when the view mode has none.
  const showEditor = viewMode !== 'preview' || focusMode;
  const showPreview = viewMode !== 'editor' && !focusMode;
  void [setTypewriter, sidebarOpen, vaultOpen, outlineOpen, aiOpen, paletteOpen, settingsOpen, findOpen, welcomeOpen, cursor, dirty, actions, typewriter];

  return (
    <div className={focusMode ? 'app focus-active' : 'app'}>
      <div className="workspace">
        <div className={`panes pane-${viewMode}`}>
          {showEditor && (
            <div className="editor-container">
              <EditorPane
                key={active.id}
                ref={editor}
                value={active.content}
                onChange={docs.edit}
                isDark={isDark}
                settings={settings}
                onScroll={setScrollRatio}
                onCursor={setCursor}
                focusMode={focusMode}
                typewriter={typewriter}
                wysiwyg={settings.wysiwyg}
              />
            </div>
          )}
          {showPreview && <PreviewPane source={active.content} settings={settings} scrollRatio={scrollRatio} />}
        </div>
      </div>
      {focusMode && (
        <button className="focus-exit" title="Exit focus mode (Esc)" onClick={() => setFocusMode(false)}>
          {' Exit focus'}
        </button>
      )}
      <Toast message={toast} />
    </div>
  );
}

