import { useEffect, useRef } from 'react';
import { MergeView } from '@codemirror/merge';
import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { Modal } from '../base/Modal';
import type { FileVersion } from '../host/fileHistory';
import { versionText } from './fileHistory';
import './fileHistoryDialog.css';

/** The chosen version's text, while it loads, or why it could not be read. */
export type ChosenVersion =
  | { id: string; state: 'loading' }
  | { id: string; state: 'ready'; text: string }
  | { id: string; state: 'failed'; error: string };

export interface FileHistoryDialogProps {
  title: string;
  versions: readonly FileVersion[];
  chosen?: ChosenVersion;
  /** The tab's text now, compared with the chosen version. */
  current: string;
  onChoose: (id: string) => void;
  onRestore: () => void;
  onClose: () => void;
}

// Unchanged stretches fold away, so a long note shows its few changed places.
const unchangedFold = { margin: 3, minSize: 6 };
const readOnlyText = [EditorView.editable.of(false), EditorState.readOnly.of(true), EditorView.lineWrapping];

function Difference({ before, after }: { before: string; after: string }) {
  const parent = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!parent.current) return;
    const view = new MergeView({
      a: { doc: before, extensions: readOnlyText },
      b: { doc: after, extensions: readOnlyText },
      parent: parent.current,
      collapseUnchanged: unchangedFold,
      gutter: true,
    });
    return () => view.destroy();
  }, [before, after]);
  return (
    <div className="history-difference">
      <div className="history-sides" aria-hidden="true">
        <span>This version</span>
        <span>Now</span>
      </div>
      <div ref={parent} className="history-merge" aria-label="Difference from the text now" />
    </div>
  );
}

/** The kept versions of a document; choosing one shows how the text now differs from it. */
export function FileHistoryDialog({ title, versions, chosen, current, onChoose, onRestore, onClose }: FileHistoryDialogProps) {
  const now = Date.now();
  return (
    <Modal label={title} className="history-modal" onClose={onClose} onEscape={onClose}>
      <h2 className="history-heading">{title}</h2>
      {versions.length === 0 ? (
        <p className="history-empty">No earlier versions are kept yet. Each save keeps the version it replaces.</p>
      ) : (
        <div className="history-body">
          <ul className="history-versions" aria-label="Versions">
            {versions.map((version) => (
              <li key={version.id}>
                <button
                  className={chosen?.id === version.id ? 'history-version chosen' : 'history-version'}
                  aria-pressed={chosen?.id === version.id}
                  onClick={() => onChoose(version.id)}
                >
                  {versionText(version, now)}
                </button>
              </li>
            ))}
          </ul>
          <div className="history-view">
            {chosen === undefined && <p className="history-hint">Choose a version to see how it differs from the text now.</p>}
            {chosen?.state === 'loading' && <p className="history-hint">Reading the version…</p>}
            {chosen?.state === 'failed' && (
              <p className="history-hint" role="alert">
                {chosen.error}
              </p>
            )}
            {chosen?.state === 'ready' &&
              (chosen.text === current ? (
                <p className="history-hint">This version is the same as the text now.</p>
              ) : (
                <Difference before={chosen.text} after={current} />
              ))}
          </div>
        </div>
      )}
      <div className="modal-actions">
        <button onClick={onClose}>Close</button>
        <button className="primary" disabled={chosen?.state !== 'ready' || chosen.text === current} onClick={onRestore}>
          Restore
        </button>
      </div>
    </Modal>
  );
}
