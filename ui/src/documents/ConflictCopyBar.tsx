import { keepFocusOnPress } from '../base/ToolButton';
import { lastSegment } from '../base/paths';
import './diskChangeBar.css';

export interface ConflictCopyBarProps {
  /** The copy's path and the path of the file it is a copy of. */
  copy: string;
  original: string;
  onCompare: () => void;
  onTrash: () => void;
}

/** Over a conflict copy's text: compare it with its original, then put it away. */
export function ConflictCopyBar({ copy, original, onCompare, onTrash }: ConflictCopyBarProps) {
  const name = lastSegment(original);
  return (
    <div className="disk-change-bar" role="status">
      <span className="disk-change-message">{`${lastSegment(copy)} is a conflict copy of ${name}.`}</span>
      <button className="disk-change-action" onMouseDown={keepFocusOnPress} onClick={onCompare}>
        {`Compare with ${name}`}
      </button>
      <button className="disk-change-action" onMouseDown={keepFocusOnPress} onClick={onTrash}>
        Move copy to trash
      </button>
    </div>
  );
}
