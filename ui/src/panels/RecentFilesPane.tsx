import { useEffect, useRef, useState } from 'react';
import { clearRecentFiles, getRecentFiles } from '../host/hostClient';
import { lastSegment } from '../base/paths';
import './recentFilesPane.css';

export interface RecentFilesPaneProps {
  /** The workspace's sidebar flag. */
  open: boolean;
  /** Open path. */
  onOpenFile: (path: string) => void;
  /** Moves whenever the host's list may have changed. */
  refreshSignal: number;
  /** In px. */
  width: number;
}

/**
 * The host's recent documents, most recent first. The list is loaded when
 * the pane comes into being and at every move of the refresh signal, open
 * or not, so it is current the moment the pane is shown.
 */
export function RecentFilesPane({ open, onOpenFile, refreshSignal, width }: RecentFilesPaneProps) {
  const [paths, setPaths] = useState<readonly string[]>([]);
  // Answers can arrive out of order; only the latest request's answer counts.
  const request = useRef(0);

  useEffect(() => {
    const mine = ++request.current;
    getRecentFiles().then(
      (list) => request.current === mine && setPaths(Array.isArray(list) ? list.filter((p) => typeof p === 'string') : []),
      () => request.current === mine && setPaths([]),
    );
  }, [refreshSignal]);

  const clear = () => {
    clearRecentFiles().then(
      () => {
        ++request.current;
        setPaths([]);
      },
      () => {},
    );
  };

  if (!open) return null;
  return (
    <aside className="sidebar" role="region" aria-label="Recent Files" tabIndex={-1} style={{ width }}>
      <div className="sidebar-header">Recent Files</div>
      {paths.length === 0 ? (
        <div className="sidebar-empty">No recent files yet.</div>
      ) : (
        <>
          <div className="recent-list">
            {paths.map((path) => (
              <button key={path} className="recent-item" title={path} onClick={() => onOpenFile(path)}>
                <span className="recent-name">{lastSegment(path)}</span>
                <span className="recent-path">{path}</span>
              </button>
            ))}
          </div>
          <button className="sidebar-clear" onClick={clear}>
            Clear recent
          </button>
        </>
      )}
    </aside>
  );
}
