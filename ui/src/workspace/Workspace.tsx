import { lazy, Suspense, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { CursorPosition } from '../editor/cursorReporter';
import type { EditorHandle } from '../editor/EditorPane';
import { EditorViewSignal, useEditorView } from '../editor/editorViewSignal';
import { useFindPanelState } from '../editor/findPanelState';
import { PreviewPane } from '../render/PreviewPane';
import { enableSpellChecking, invoke, openExternalLink } from '../host/hostClient';
import { makeDefaultApp } from '../host/defaultAppCommand';
import { applySettings, isDarkTheme, type ViewMode } from '../settings/settings';
import { useSettingsRecord } from '../settings/useSettingsRecord';
import { isDirty } from '../documents/documentTab';
import { runExport } from '../commands/exportCommand';
import type { ExportKind } from '../export/exportTypes';
import { buildCommands, type CommandActions } from '../commands/commandList';
import { useDocuments } from '../documents/useDocuments';
import { writeClipboard } from '../host/clipboard';
import { useToast } from '../base/useToast';
import { useGlobalShortcuts } from '../commands/useGlobalShortcuts';
import { keymap } from '../commands/shortcuts';
import type { VimHooks } from '../editor/vimKeys';
import { useExternalDocuments } from '../documents/useExternalDocuments';
import { useFileDrop, type FileDrop } from '../documents/useFileDrop';
import { isMarkdownName } from '../documents/imageLinks';
import { useImageImport, type ImageSource } from './useImageImport';
import { useCloseGuard } from '../documents/useCloseGuard';
import { useSessionRestore } from '../documents/useSessionRestore';
import { sessionOf, type EditorPlace } from '../documents/sessionRecord';
import { useRecoveryJournal } from '../documents/useRecoveryJournal';
import { useDiskWatch } from '../documents/useDiskWatch';
import { DiskChangeBar } from '../documents/DiskChangeBar';
import { useFileHistory } from '../documents/useFileHistory';
import { useMergeFlow } from '../documents/useMergeFlow';
import { ConflictCopyBar } from '../documents/ConflictCopyBar';
import { originalOf } from '../base/syncConflicts';
import type { SaveConflicts } from '../documents/useDocuments';
import { diskChangeMessage } from '../documents/diskChanges';
import { useStableActions } from '../base/useStableActions';
import { useEditorFocus } from './useEditorFocus';
import { useRegionCycle } from './useRegionCycle';
import { followLocalLink } from './localLinks';
import { followWikiLink } from './wikiLinkFollow';
import { useVaultNotes } from './useVaultNotes';
import { useVault } from '../panels/useVault';
import { createNote } from '../panels/vaultCommands';
import type { WikiLinkClick } from '../render/PreviewPane';
import { linkAction } from '../render/previewLinks';
import { previewWithheld, previewWithheldMessage } from '../render/previewLimit';
import { activeTab } from '../documents/workspaceState';
import { Toolbar } from './Toolbar';
import { TabBar } from './TabBar';
import { StatusBar } from './StatusBar';
import { Toast } from '../base/Toast';
import { Icon } from '../base/Icon';
import { PaneBoundary } from '../base/PaneBoundary';
import { lateComponent } from '../base/lateComponent';
import { keepFocusOnPress } from '../base/ToolButton';
import { RecentFilesPane } from '../panels/RecentFilesPane';
import { useWelcomeDialog } from '../panels/useWelcomeDialog';
import { usePaneLayout } from './usePaneLayout';
import { PaneHandle } from './PaneHandle';
import './workspace.css';

// The editor (CodeMirror and its language support) is most of the page's
// code. Fetched as its own script, starting now, it no longer holds up the
// page's first script; the window's frame paints while it arrives.
const editorModule = import('../editor/EditorPane');
const EditorPane = lazy(() => editorModule.then((module) => ({ default: module.EditorPane })));
const FindPanel = lazy(() => import('../editor/FindPanel').then((module) => ({ default: module.FindPanel })));

// Closed panes and dialogs are not in the start-up script either: each is
// fetched when first opened, and all of them once the first document is on
// screen, so that later they open as at once as before.
const whenOpen = (props: { open: boolean }) => props.open;
const CommandPalette = lateComponent(() => import('../commands/CommandPalette').then((m) => m.CommandPalette), whenOpen);
const SettingsDialog = lateComponent(() => import('../panels/SettingsDialog').then((m) => m.SettingsDialog), whenOpen);
const WelcomeDialog = lateComponent(() => import('../panels/WelcomeDialog').then((m) => m.WelcomeDialog), whenOpen);
const VaultPane = lateComponent(() => import('../panels/VaultPane').then((m) => m.VaultPane), whenOpen);
const OutlinePane = lateComponent(() => import('../panels/OutlinePane').then((m) => m.OutlinePane), whenOpen);
const AiPane = lateComponent(() => import('../panels/AiPane').then((m) => m.AiPane), whenOpen);
const lateParts = [CommandPalette, SettingsDialog, WelcomeDialog, VaultPane, OutlinePane, AiPane];

const nextViewMode: Record<ViewMode, ViewMode> = { split: 'editor', editor: 'preview', preview: 'split' };

// In Vim's insert mode these keys stay the program's.
const programCtrlKeys = keymap.filter((row) => row.ctrl).map((row) => row.key);

const lightThemeOnToggle = 'github-light';
const darkThemeOnToggle = 'tokyo-night';

/** The root of the page: owns every piece of changing state and lays out the window. */
export function Workspace() {
  const { message: toast, show } = useToast();
  // The editor on screen owns the active tab's text; the tab list reads it through this handle.
  const editor = useRef<EditorHandle | null>(null);
  const saveConflicts = useRef<SaveConflicts | null>(null);
  const docs = useDocuments(show, editor, saveConflicts);
  // Where each tab's editor last stood, by tab id; the editor shown keeps its own until it goes.
  const [places] = useState(() => new Map<string, EditorPlace>());
  const journal = useRecoveryJournal(docs, show);
  const disk = useDiskWatch(docs, show);
  const merging = useMergeFlow(docs, disk.merge, show);
  const fileHistory = useFileHistory(docs, show);
  saveConflicts.current = merging.saveConflicts;
  const { settings, change: changeSettings } = useSettingsRecord();
  // The stored record is there from the first render: the window opens as the user left it set up.
  const [viewMode, setViewMode] = useState<ViewMode>(settings.startupView);
  const [sidebarOpen, setSidebarOpen] = useState(false);
  const [vaultOpen, setVaultOpen] = useState(settings.vaultOpenByDefault);
  const [outlineOpen, setOutlineOpen] = useState(settings.outlineOpenByDefault);
  const [aiOpen, setAiOpen] = useState(settings.aiOpenByDefault);
  const [focusMode, setFocusMode] = useState(false);
  const [typewriter, setTypewriter] = useState(false);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [findOpen, setFindOpen] = useState(false);
  const [cursor, setCursor] = useState<CursorPosition | null>(null);
  const [scrollRatio, setScrollRatio] = useState(0);
  // The editor takes the keys back by itself once the dialog's flag goes down.
  const welcome = useWelcomeDialog(show);
  const [editorViewSignal] = useState(() => new EditorViewSignal());
  const editorView = useEditorView(editorViewSignal);
  const findStore = useFindPanelState(focusMode);
  const [findRequest, setFindRequest] = useState(0);
  const [vimMode, setVimMode] = useState<string | null>(null);
  // The heading a followed link named, for when its document is on screen.
  const pendingReveal = useRef<{ path: string; fragment: string } | null>(null);
  const [revealSignal, setRevealSignal] = useState(0);
  const [previewReveal, setPreviewReveal] = useState<{ id: string; seq: number }>();

  const row = useRef<HTMLDivElement>(null);
  const panes = usePaneLayout({
    row,
    viewMode,
    focusMode,
    open: { recent: sidebarOpen, vault: vaultOpen, outline: outlineOpen, ai: aiOpen },
    settings,
    onChange: changeSettings,
  });

  const active = docs.active;
  // A document too large to preview is shown in the editor alone, whatever
  // the view mode; the mode comes back with the next document that fits.
  const withheld = previewWithheld(active.content);
  // Focus mode is for writing, so it shows the editor even when the view mode has none.
  const showEditor = viewMode !== 'preview' || focusMode || withheld;
  // In a row too narrow for both, the split's preview gives way to the editor; the view mode stays.
  const previewYielded = viewMode === 'split' && !panes.preview;
  const showPreview = viewMode !== 'editor' && !focusMode && !previewYielded && !withheld;
  const previewWanted = viewMode !== 'editor' && !focusMode;
  useEffect(() => {
    if (!withheld || !previewWanted) return;
    // Said once the document is on screen: opening one this large holds the
    // page for longer than a toast lasts, and a toast shown before that was
    // gone by the time the page drew again.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => show(previewWithheldMessage));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [withheld, previewWanted, active.id, show]);
  const { editorRef, focusEditor } = useEditorFocus({
    editor,
    activeId: active.id,
    editorShown: showEditor,
    // Each dialog adds its flag here once it draws; a flag with nothing drawn
    // would keep the focus from the editor for good.
    modalOpen: paletteOpen || settingsOpen || welcome.open || merging.dialogOpen || fileHistory.dialogOpen,
  });
  const dirty = isDirty(active);
  const isDark = isDarkTheme(settings.themeName);

  // Before the browser paints the render that needs it, the first one included.
  useLayoutEffect(() => applySettings(settings), [settings]);
  useEffect(() => {
    if (settings.spellCheck) void enableSpellChecking().catch(() => {});
  }, [settings.spellCheck]);

  // Everything handed to children and to the command list keeps its identity
  // across renders, so typing re-renders only what shows the text.
  const vault = useVault();
  const { vaultNotes, noteIndex } = useVaultNotes(vault, docs.recentSignal);
  // The vault's listing outlives its pane (wiki links use it), but focus
  // mode still leaves the pane's filter and hits behind, as when it unmounted it.
  const { setFilter: clearVaultFilter } = vault[1];
  useEffect(() => {
    if (focusMode) clearVaultFilter('');
  }, [focusMode, clearVaultFilter]);

  const act = useStableActions({
    newTab: docs.newTab,
    openFile: docs.openFile,
    openPath: docs.openPath,
    save: docs.save,
    saveAs: docs.saveAs,
    showHistory: () => fileHistory.show(docs.current().activeId),
    switchTab: docs.switchTab,
    closeTab: docs.closeTab,
    closeActive: docs.closeActive,
    nextTab: docs.nextTab,
    previousTab: docs.previousTab,
    edit: docs.edit,
    setViewMode: (mode: ViewMode) => setViewMode(mode),
    cycleViewMode: () => setViewMode((mode) => nextViewMode[mode]),
    changeSettings,
    toggleTheme: () =>
      changeSettings({ ...settings, themeName: isDark ? lightThemeOnToggle : darkThemeOnToggle }),
    toggleWysiwyg: () => changeSettings({ ...settings, wysiwyg: !settings.wysiwyg }),
    toggleVimKeys: () => changeSettings({ ...settings, vimKeys: !settings.vimKeys }),
    toggleFocus: () => setFocusMode((on) => !on),
    endFocus: () => setFocusMode(false),
    toggleTypewriter: () => setTypewriter((on) => !on),
    toggleOutline: () => setOutlineOpen((open) => !open),
    toggleAI: () => setAiOpen((open) => !open),
    toggleVault: () => setVaultOpen((open) => !open),
    toggleSidebar: () => setSidebarOpen((open) => !open),
    openPalette: () => setPaletteOpen(true),
    togglePalette: () => setPaletteOpen((open) => !open),
    closePalette: () => setPaletteOpen(false),
    openSettings: () => setSettingsOpen(true),
    closeSettings: () => setSettingsOpen(false),
    find: () => {
      setFindOpen(true);
      setFindRequest((n) => n + 1);
    },
    closeFind: () => {
      setFindOpen(false);
      focusEditor();
    },
    escape: () => {
      setFocusMode(false);
      setFindOpen(false);
    },
    // The bar goes away with the answer; the keys go back to the editor.
    reloadFromDisk: () => {
      disk.reload(docs.current().activeId);
      focusEditor();
    },
    keepMine: () => {
      disk.keepMine(docs.current().activeId);
      focusEditor();
    },
    mergeWithDisk: () => merging.start(docs.current().activeId),
    compareCopy: () => merging.compareCopy(docs.current().activeId),
    trashCopy: () => merging.trashCopy(docs.current().activeId),
    exportAs: (kind: ExportKind) => void runExport(kind, activeTab(docs.current()), isDark, show),
    openLink: (url: string) => void openExternalLink(url).catch(() => {}),
    followAddress: (address: string) => {
      const action = linkAction(address, activeTab(docs.current()).filePath ?? null);
      if (action.kind === 'external') void openExternalLink(action.url).catch(() => {});
      else if (action.kind === 'local') act.openLocalLink(action.path, action.fragment);
      else if (action.kind === 'anchor') {
        const source = activeTab(docs.current()).content;
        void import('../render/headingLine').then(({ findHeading }) => {
          const heading = findHeading(source, action.id);
          if (heading) editor.current?.jumpToLine(heading.line);
        });
      }
    },
    openLocalLink: (path: string, fragment: string) =>
      void followLocalLink(path, fragment, {
        openPath: docs.openPath,
        show,
        reveal: (target: string, heading: string) => {
          pendingReveal.current = { path: target, fragment: heading };
          setRevealSignal((n) => n + 1);
        },
      }),
    openWikiLink: (link: WikiLinkClick) =>
      void followWikiLink(link, {
        follow: (path, heading) => act.openLocalLink(path, heading),
        confirm: (question) => window.confirm(question),
        create: createNote,
        openPath: docs.openPath,
        listingChanged: vault[1].refresh,
        show,
      }),
    copyText: () => {
      writeClipboard(activeTab(docs.current()).content).then(
        () => show('Copied to clipboard'),
        () => show('Clipboard denied'),
      );
    },
    setDefaultOpener: () => void makeDefaultApp(show),
    activeText: () => activeTab(docs.current()).content,
    editBetween: (before: string, after: string) => editor.current?.editBetween(before, after),
    jumpTo: (line: number) => editor.current?.jumpToLine(line),
    insert: (text: string) => editor.current?.insertAtCursor(text),
  });

  useEffect(() => {
    const pending = pendingReveal.current;
    if (!pending || active.filePath !== pending.path) return;
    pendingReveal.current = null;
    const source = active.content;
    // The parser stays out of the start-up script; a followed link can wait for it.
    void import('../render/headingLine').then(({ findHeading }) => {
      const heading = findHeading(source, pending.fragment);
      if (!heading) return;
      setPreviewReveal((last) => ({ id: heading.id, seq: (last?.seq ?? 0) + 1 }));
      requestAnimationFrame(() => editor.current?.jumpToLine(heading.line));
    });
    // Only a new request or its document coming on screen counts, not each edit.
  }, [active.filePath, revealSignal]);

  // The palette and the keys close the active tab; the tab bar closes the one it names.
  const commandActions: CommandActions = useMemo(() => ({ ...act, closeTab: act.closeActive }), [act]);
  const commands = useMemo(
    () =>
      buildCommands(
        {
          isDark,
          focusMode,
          typewriter,
          outlineOpen,
          aiOpen,
          vaultOpen,
          sidebarOpen,
          wysiwyg: settings.wysiwyg,
          vimKeys: settings.vimKeys,
        },
        commandActions,
      ),
    [
      commandActions,
      isDark,
      focusMode,
      typewriter,
      outlineOpen,
      aiOpen,
      vaultOpen,
      sidebarOpen,
      settings.wysiwyg,
      settings.vimKeys,
    ],
  );
  const vimHooks: VimHooks = useMemo(
    () => ({ onMode: setVimMode, onWrite: act.save, programCtrlKeys }),
    [act],
  );

  // The first run's answer opens the welcome dialog.
  useEffect(() => {
    let live = true;
    void invoke<{ is_first_run?: boolean } | null>('first_run_check')
      .catch(() => null)
      .then((answer) => {
        if (live && answer?.is_first_run === true) welcome.reveal();
      });
    return () => {
      live = false;
    };
  }, []);

  const session = useSessionRestore(docs, places, show, settings.restoreSession);
  // What the system hands over opens after the last session, so it lands last and shown.
  const [afterSession] = useState(() => ({
    openPath: (path: string) => session.restored.then(() => act.openPath(path)),
    openText: (text: string) => void session.restored.then(() => docs.openText(text)),
  }));
  const externalComing = useExternalDocuments(afterSession.openPath, afterSession.openText);
  const startupDocumentComing = externalComing || session.restoring;

  const images = useImageImport(docs, editor, settings.imageFolder, show);
  useFileDrop((drop: FileDrop) => {
    const documents: string[] = [];
    const pictures: ImageSource[] = [];
    for (const path of drop.paths) {
      if (isMarkdownName(path)) documents.push(path);
      else pictures.push({ kind: 'file', path });
    }
    // Of the file objects, only the first that is not a picture opens, as an untitled tab.
    let textOpened = false;
    for (const file of drop.files) {
      if (file.type.startsWith('image/')) pictures.push({ kind: 'bytes', blob: file, name: file.name });
      else if (!textOpened) {
        textOpened = true;
        file.text().then(docs.openText, () => {});
      }
    }
    // Documents open once the pictures are in: a new tab would take the editor they go into.
    void images
      .drop(pictures, editor.current?.offsetAt(drop.x, drop.y))
      .then(() => documents.forEach((path) => void act.openPath(path)));
  });
  useCloseGuard(
    () => docs.current().tabs.filter(isDirty).length,
    journal.flush,
    () => {
      const state = docs.current();
      const place = editor.current?.place();
      if (place) places.set(state.activeId, place);
      return sessionOf(state, places);
    },
  );

  useGlobalShortcuts(commandActions);
  useRegionCycle();

  // Once the first document has been painted, the rest of the window's code comes in.
  useEffect(() => {
    if (startupDocumentComing) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => lateParts.forEach((part) => void part.load()));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [startupDocumentComing]);

  return (
    <div className={focusMode ? 'app focus-active' : 'app'}>
      {!focusMode && (
        <Toolbar
          filePath={active.filePath}
          dirty={dirty}
          viewMode={viewMode}
          isDark={isDark}
          outlineOpen={outlineOpen}
          aiOpen={aiOpen}
          vaultOpen={vaultOpen}
          sidebarOpen={sidebarOpen}
          focusMode={focusMode}
          onNew={act.newTab}
          onOpen={act.openFile}
          onSave={act.save}
          onSaveAs={act.saveAs}
          onSetViewMode={act.setViewMode}
          onExport={act.exportAs}
          onTheme={act.toggleTheme}
          onToggleOutline={act.toggleOutline}
          onToggleAI={act.toggleAI}
          onToggleVault={act.toggleVault}
          onToggleSidebar={act.toggleSidebar}
          onToggleFocus={act.toggleFocus}
          onCommandPalette={act.openPalette}
          onSettings={act.openSettings}
          onFind={act.find}
        />
      )}
      {!focusMode && docs.tabs.length >= 2 && (
        <TabBar
          tabs={docs.tabs}
          activeId={active.id}
          onSwitch={act.switchTab}
          onClose={act.closeTab}
          onNewTab={act.newTab}
        />
      )}
      <div className="workspace" ref={row}>
        {/* Each pane fails alone: the message takes its place and the rest of the window stays. */}
        {!focusMode && (
          <PaneBoundary place="recent files" resetKey={sidebarOpen}>
            <RecentFilesPane
              open={panes.shown.recent}
              width={panes.width.recent}
              onOpenFile={act.openPath}
              refreshSignal={docs.recentSignal}
            />
          </PaneBoundary>
        )}
        {panes.shown.recent && <PaneHandle label="Resize Recent Files" pane="left" {...panes.handle('recent')} />}
        {!focusMode && (
          <PaneBoundary place="vault" resetKey={vaultOpen}>
            <VaultPane vault={vault} open={panes.shown.vault} width={panes.width.vault} onOpenFile={act.openPath} />
          </PaneBoundary>
        )}
        {panes.shown.vault && <PaneHandle label="Resize Vault" pane="left" {...panes.handle('vault')} />}
        {!focusMode && (
          <PaneBoundary place="outline" resetKey={outlineOpen}>
            <OutlinePane
              open={panes.shown.outline}
              width={panes.width.outline}
              source={active.content}
              editBetween={act.editBetween}
              onJumpTo={act.jumpTo}
            />
          </PaneBoundary>
        )}
        {panes.shown.outline && <PaneHandle label="Resize Outline" pane="left" {...panes.handle('outline')} />}
        <div className={`panes pane-${withheld ? 'editor' : viewMode}${previewYielded && !withheld ? ' preview-yielded' : ''}`}>
          {showEditor && (
            <div className="editor-container">
              {!active.diskChange && active.filePath !== undefined && originalOf(active.filePath) !== null && (
                <ConflictCopyBar
                  copy={active.filePath}
                  original={originalOf(active.filePath)!}
                  onCompare={act.compareCopy}
                  onTrash={act.trashCopy}
                />
              )}
              {active.diskChange && (
                <DiskChangeBar
                  change={active.diskChange}
                  message={diskChangeMessage(active)}
                  onReload={act.reloadFromDisk}
                  onKeepMine={act.keepMine}
                  onMerge={act.mergeWithDisk}
                />
              )}
              {!focusMode && (
                <PaneBoundary place="find panel" resetKey={findOpen}>
                  <Suspense fallback={null}>
                    <FindPanel
                      open={findOpen}
                      view={editorView}
                      onClose={act.closeFind}
                      store={findStore}
                      focusRequest={findRequest}
                    />
                  </Suspense>
                </PaneBoundary>
              )}
              {!startupDocumentComing && (
                // Tried again on a switch of tabs; the tab's text is in the tab list, not in the editor.
                <PaneBoundary place="editor" resetKey={active.id}>
                  <Suspense fallback={null}>
                    <EditorPane
                      key={active.id}
                      ref={editorRef}
                      initialText={active.content}
                      onChange={(text) => act.edit(active.id, text)}
                      isDark={isDark}
                      settings={settings}
                      onScroll={setScrollRatio}
                      onCursor={setCursor}
                      focusMode={focusMode}
                      typewriter={typewriter}
                      wysiwyg={settings.wysiwyg}
                      viewSignal={editorViewSignal}
                      vim={vimHooks}
                      initialPlace={places.get(active.id)}
                      onLeave={(place) => places.set(active.id, place)}
                      onOpenLink={act.followAddress}
                      onPasteImages={images.paste}
                      onPasteEmpty={images.pasteFromClipboard}
                      noteIndex={noteIndex}
                    />
                  </Suspense>
                </PaneBoundary>
              )}
            </div>
          )}
          {showPreview &&
            (startupDocumentComing ? (
              // Holds the column until the document comes.
              <div className="preview-pane" aria-hidden="true" />
            ) : (
              <PaneBoundary place="preview" resetKey={active.id}>
                <PreviewPane
                  source={active.content}
                  documentKey={active.id}
                  documentPath={active.filePath}
                  settings={settings}
                  scrollRatio={scrollRatio}
                  onOpenLocal={act.openLocalLink}
                  reveal={previewReveal}
                  vaultNotes={vaultNotes}
                  onOpenWiki={act.openWikiLink}
                />
              </PaneBoundary>
            ))}
        </div>
        {panes.shown.ai && <PaneHandle label="Resize AI Assist" pane="right" {...panes.handle('ai')} />}
        {!focusMode && (
          <PaneBoundary place="AI pane" resetKey={aiOpen}>
            <AiPane
              open={panes.shown.ai}
              width={panes.width.ai}
              source={active.content}
              readSource={act.activeText}
              onInsert={act.insert}
            />
          </PaneBoundary>
        )}
      </div>
      {!focusMode && (
        <StatusBar
          content={active.content}
          cursor={cursor}
          filePath={active.filePath}
          dirty={dirty}
          viewMode={viewMode}
          vimMode={vimMode}
        />
      )}
      {focusMode && (
        <button className="focus-exit" title="Exit focus mode (Esc)" onMouseDown={keepFocusOnPress} onClick={act.endFocus}>
          <Icon name="x" size={14} />
          {' Exit focus'}
        </button>
      )}
      <CommandPalette open={paletteOpen} commands={commands} onClose={act.closePalette} />
      <SettingsDialog open={settingsOpen} settings={settings} onClose={act.closeSettings} onChange={act.changeSettings} />
      <WelcomeDialog open={welcome.open} onClose={welcome.skip} onSetDefault={welcome.setDefault} />
      {merging.dialogs}
      {fileHistory.dialogs}
      <Toast message={toast} />
    </div>
  );
}
