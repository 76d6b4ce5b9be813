import { Modal } from '../base/Modal';
import type { MergePart, Side } from './mergeParts';
import './mergeDialog.css';

type Conflict = Extract<MergePart, { kind: 'conflict' }>;

export interface MergeDialogProps {
  /** The dialog's title. */
  title: string;
  /** What the two sides are called over their lines. */
  sides: { mine: string; theirs: string };
  conflicts: readonly Conflict[];
  /** The side taken for each conflict so far, by its place among them. */
  choices: readonly (Side | undefined)[];
  onChoose: (index: number, side: Side) => void;
  onMarkConflicts: () => void;
  onClose: () => void;
}

function Lines({ lines }: { lines: string[] }) {
  const text = lines.join('');
  return <pre className="merge-lines">{text === '' ? <span className="merge-empty">(removed)</span> : text}</pre>;
}

/**
 * The changes both sides made to the same lines, side by side. The rest of
 * the merge is already in the tab's text; each answer goes in as it is given.
 */
export function MergeDialog({ title, sides, conflicts, choices, onChoose, onMarkConflicts, onClose }: MergeDialogProps) {
  return (
    <Modal label={title} className="merge-modal" onClose={onClose} onEscape={onClose}>
      <h2 className="merge-heading">{title}</h2>
      <p className="merge-intro">
        {conflicts.length === 1
          ? 'One place differs between the two versions. Choose which to keep.'
          : `${conflicts.length} places differ between the two versions. Choose which to keep in each.`}
      </p>
      <ol className="merge-conflicts">
        {conflicts.map((conflict, index) => (
          <li key={index} className="merge-conflict">
            {(['mine', 'theirs'] as const).map((side) => (
              <div key={side} className={`merge-side${choices[index] === side ? ' chosen' : ''}`}>
                <div className="merge-side-title">{sides[side]}</div>
                <Lines lines={side === 'mine' ? conflict.mine : conflict.theirs} />
                <button aria-pressed={choices[index] === side} onClick={() => onChoose(index, side)}>
                  {side === 'mine' ? 'Use mine' : 'Use theirs'}
                </button>
              </div>
            ))}
          </li>
        ))}
      </ol>
      <div className="modal-actions">
        <button onClick={onMarkConflicts}>Insert conflict markers</button>
        <button className="primary" onClick={onClose}>
          Done
        </button>
      </div>
    </Modal>
  );
}
