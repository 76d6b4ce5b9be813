import type { DiskChange } from './documentTab';
import { keepFocusOnPress } from '../base/ToolButton';
import './diskChangeBar.css';

export interface DiskChangeBarProps {
  change: DiskChange;
  message: string;
  onReload: () => void;
  onKeepMine: () => void;
  /** Lays the version on disk into the user's text instead of choosing one of them. */
  onMerge: () => void;
}

/** Over the editor while another program's change to the file waits for the user's answer. */
export function DiskChangeBar({ change, message, onReload, onKeepMine, onMerge }: DiskChangeBarProps) {
  return (
    <div className="disk-change-bar" role="alert">
      <span className="disk-change-message">{message}</span>
      {change.kind === 'changed' ? (
        <>
          <button className="disk-change-action" onMouseDown={keepFocusOnPress} onClick={onReload}>
            Reload
          </button>
          <button className="disk-change-action" onMouseDown={keepFocusOnPress} onClick={onMerge}>
            Merge
          </button>
          <button className="disk-change-action" onMouseDown={keepFocusOnPress} onClick={onKeepMine}>
            Keep mine
          </button>
        </>
      ) : (
        <button className="disk-change-action" onMouseDown={keepFocusOnPress} onClick={onKeepMine}>
          Dismiss
        </button>
      )}
    </div>
  );
}
