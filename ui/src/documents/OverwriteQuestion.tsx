import { Modal } from '../base/Modal';
import type { OverwriteAnswer } from '../host/documentFiles';

export interface OverwriteQuestionProps {
  question: string;
  onAnswer: (answer: OverwriteAnswer) => void;
}

/** Asked before a save would overwrite what another program wrote; Escape and the backdrop cancel. */
export function OverwriteQuestion({ question, onAnswer }: OverwriteQuestionProps) {
  const cancel = () => onAnswer('cancel');
  return (
    <Modal label="File changed on disk" className="overwrite-question" onClose={cancel} onEscape={cancel}>
      <p className="overwrite-question-text">{question}</p>
      <div className="modal-actions">
        <button onClick={cancel}>Cancel</button>
        <button onClick={() => onAnswer('merge')}>Merge</button>
        <button className="primary" onClick={() => onAnswer('overwrite')}>
          Overwrite
        </button>
      </div>
    </Modal>
  );
}
