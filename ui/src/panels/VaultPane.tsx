import { memo, useCallback, useMemo, type KeyboardEvent } from 'react';
import { Icon } from '../base/Icon';
import { lastSegment } from '../base/paths';
import { originalOf } from '../base/syncConflicts';
import type { SearchHit, VaultEntry } from './vaultCommands';
import { filterFiles, indexNames, shortenRoot } from './vaultState';
import type { VaultActions } from './useVault';
import type { VaultState } from './vaultState';
import { VirtualList } from './VirtualList';
import './panes.css';
import './vault.css';

export interface VaultPaneProps {
  open: boolean;
  /** The vault's state and actions (useVault), kept by the workspace, which also links notes by name. */
  vault: [VaultState, VaultActions];
  /** Opens a file in a tab (the workspace's Open path). */
  onOpenFile: (path: string) => void;
  /** In px. */
  width: number;
}

// One line of 13 px text in 7 px padding; measured again once a row is drawn.
const estimatedRowHeight = 30;

/**
 * The vault: one folder of notes, its Markdown files in one list narrowed by
 * name as the user types, and their text searched on Enter. Mounted while
 * closed, so the listing, the filter and the hits wait for the next opening.
 */
export const VaultPane = memo(function VaultPane({ open, vault, onOpenFile, width }: VaultPaneProps) {
  const [state, act] = vault;
  const { root, files, filter, searching, results, rescanning } = state;
  const index = useMemo(() => indexNames(files), [files]);
  const shown = useMemo(() => filterFiles(index, filter), [index, filter]);

  const onKeyDown = useCallback(
    (event: KeyboardEvent<HTMLInputElement>) => {
      if (event.key === 'Enter' && !event.nativeEvent.isComposing) act.search();
    },
    [act],
  );
  const renderFile = useCallback((entry: VaultEntry) => <FileButton entry={entry} onOpen={onOpenFile} />, [onOpenFile]);

  if (!open) return null;
  return (
    <aside className="vault-pane" role="region" aria-label="Vault" tabIndex={-1} style={{ width }}>
      <div className="pane-header">
        <Icon name="folder" size={14} />
        {' Vault'}
        <button className="pane-action" title="Refresh" disabled={root === null} onClick={act.refresh}>
          <Icon name="circle" size={11} />
        </button>
        <button className="pane-action" title="Choose folder…" onClick={act.choose}>
          <Icon name="folder" size={11} />
        </button>
      </div>
      {root === null ? (
        <div className="pane-empty">
          <p>Open a folder to browse all your markdown files in one place.</p>
          <button className="primary" onClick={act.choose}>
            <Icon name="folder" size={12} />
            {' Choose folder'}
          </button>
        </div>
      ) : (
        <>
          <div className="vault-root" title={root}>
            {shortenRoot(root)}
          </div>
          {rescanning && (
            <div className="vault-notice" role="status">
              Too many folders to watch: the vault is rescanned every few seconds.
            </div>
          )}
          <div className="vault-search">
            <Icon name="search" size={13} />
            <input
              type="text"
              placeholder="Filter files… (Enter to search content)"
              value={filter}
              onChange={(event) => act.setFilter(event.target.value)}
              onKeyDown={onKeyDown}
            />
            {filter !== '' && (
              <button className="vault-search-clear" title="Clear" onClick={() => act.setFilter('')}>
                <Icon name="x" size={11} />
              </button>
            )}
          </div>
          {searching && <div className="pane-empty">Searching…</div>}
          {results !== null ? (
            <SearchResults hits={results} onOpenFile={onOpenFile} />
          ) : shown.length === 0 ? (
            <ul className="vault-list">
              <li className="pane-empty">No markdown files in this folder.</li>
            </ul>
          ) : (
            <VirtualList
              className="vault-list"
              items={shown}
              itemKey={filePath}
              renderItem={renderFile}
              rowHeight={estimatedRowHeight}
              scrollKey={filter}
            />
          )}
        </>
      )}
    </aside>
  );
});

const filePath = (entry: VaultEntry) => entry.path;

const FileButton = memo(function FileButton({ entry, onOpen }: { entry: VaultEntry; onOpen: (path: string) => void }) {
  const original = originalOf(entry.path);
  return (
    <button
      className={original === null ? undefined : 'vault-conflict-copy'}
      title={original === null ? entry.path : `${entry.path}\nConflict copy of ${lastSegment(original)}`}
      onClick={() => onOpen(entry.path)}
    >
      <Icon name="file-text" size={12} />
      <span className="vault-file-name">{entry.name}</span>
      {original !== null && <span className="vault-conflict-mark">conflict</span>}
    </button>
  );
});

function SearchResults({ hits, onOpenFile }: { hits: SearchHit[]; onOpenFile: (path: string) => void }) {
  return (
    <ul className="vault-results">
      {hits.length === 0 ? (
        <li className="pane-empty">No matches.</li>
      ) : (
        hits.map((hit) => (
          <li key={`${hit.path}\n${hit.line}`}>
            <button onClick={() => onOpenFile(hit.path)}>
              <div className="vault-result-name">{lastSegment(hit.path)}</div>
              <div className="vault-result-snippet">{`L${hit.line}: ${hit.text}`}</div>
            </button>
          </li>
        ))
      )}
    </ul>
  );
}
