import { memo } from 'react';
import type { ViewMode } from '../settings/settings';
import { shortenPath } from '../base/paths';
import { useTextStats } from './useTextStats';
import { Icon } from '../base/Icon';
import './chrome.css';

export interface StatusBarProps {
  /** The active tab's text. */
  content: string;
  /** The editor's last reported position, 1-based; none until it reports one. */
  cursor: { line: number; col: number } | null | undefined;
  filePath: string | undefined;
  dirty: boolean;
  viewMode: ViewMode;
  /** Vim's mode while Vim keys are on ("normal", "insert", "visual"); absent or null otherwise. */
  vimMode?: string | null;
}

const viewIcons: Record<ViewMode, string> = { split: 'split', editor: 'edit', preview: 'eye' };
const viewNames: Record<ViewMode, string> = { split: 'Split view', editor: 'Editor only', preview: 'Preview only' };

const Divider = () => <span className="statusbar-divider" aria-hidden="true" />;

/** The bar across the bottom of the window: document, counts, cursor and view. */
export const StatusBar = memo(function StatusBar({ content, cursor, filePath, dirty, viewMode, vimMode }: StatusBarProps) {
  const stats = useTextStats(content);
  return (
    <footer className="statusbar" aria-label="Status bar">
      <div className="statusbar-section">
        <span className="statusbar-item statusbar-path" title={filePath || 'Unsaved document'}>
          {filePath ? shortenPath(filePath) : 'Untitled'}
          {dirty && (
            <span className="statusbar-dirty" title="Unsaved changes">
              {' \u2022'}
            </span>
          )}
        </span>
      </div>
      <div className="statusbar-section statusbar-center">
        <span className="statusbar-item statusbar-words" title="Words">
          {stats.words.toLocaleString()} words
        </span>
        <Divider />
        <span className="statusbar-item statusbar-chars" title="Characters">
          {stats.chars.toLocaleString()} chars
        </span>
        <Divider />
        <span className="statusbar-item statusbar-reading" title="Estimated reading time">
          <Icon name="clock" size={11} /> {stats.readingTime}
        </span>
      </div>
      <div className="statusbar-section statusbar-right">
        {vimMode && (
          <>
            <span className="statusbar-item statusbar-vim-mode" title="Vim mode">
              {vimMode.toUpperCase()}
            </span>
            <Divider />
          </>
        )}
        {cursor && (
          <span className="statusbar-item statusbar-cursor" title="Cursor position">
            Ln {cursor.line}, Col {cursor.col}
          </span>
        )}
        <Divider />
        <span className="statusbar-item">Markdown</span>
        <Divider />
        <span className="statusbar-item">UTF-8</span>
        <Divider />
        <span className="statusbar-item statusbar-view" title="View mode" role="img" aria-label={`View mode: ${viewNames[viewMode]}`}>
          <Icon name={viewIcons[viewMode]} size={12} />
        </span>
      </div>
    </footer>
  );
});
