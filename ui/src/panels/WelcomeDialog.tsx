import { Icon } from '../base/Icon';
import { Modal } from '../base/Modal';
import './welcomeDialog.css';

export interface WelcomeDialogProps {
  open: boolean;
  /** "Skip", and a click on the backdrop. */
  onClose: () => void;
  onSetDefault: () => void;
}

/** The greeting of the first start, offering to open Markdown files by default. */
export function WelcomeDialog({ open, onClose, onSetDefault }: WelcomeDialogProps) {
  return open ? <WelcomePanel onClose={onClose} onSetDefault={onSetDefault} /> : null;
}

function WelcomePanel({ onClose, onSetDefault }: Omit<WelcomeDialogProps, 'open'>) {
  // No Escape: the greeting is left only by one of its buttons or the backdrop.
  return (
    <Modal label="Welcome to Velloran Pro" onClose={onClose}>
      <h2 className="firstrun-heading">
        <Icon name="sparkle" size={18} />
        {' Welcome to Velloran Pro'}
      </h2>
      <p className="firstrun-intro">Thanks for installing! A couple of quick setup choices:</p>
      <div className="firstrun-row">
        <div className="firstrun-icon">
          <Icon name="file-text" size={22} />
        </div>
        <div>
          <div className="firstrun-title">
            Open <code>.md</code> files in Velloran by default
          </div>
          <div className="firstrun-body">
            Double-clicking any Markdown file in your file manager will open it in <b>Velloran Pro</b>.
          </div>
        </div>
      </div>
      <div className="firstrun-row">
        <div className="firstrun-icon">
          <Icon name="sparkle" size={22} />
        </div>
        <div>
          <div className="firstrun-title">AI tools panel</div>
          <div className="firstrun-body">
            Press <kbd>Ctrl+J</kbd> to open the AI sidebar — quick links to Claude / ChatGPT / Perplexity plus a live
            token + cost meter for whatever you&apos;re writing.
          </div>
        </div>
      </div>
      <div className="modal-actions">
        <button onClick={onClose}>Skip</button>
        <button className="primary" onClick={onSetDefault}>
          Set as default &amp; continue
        </button>
      </div>
    </Modal>
  );
}
