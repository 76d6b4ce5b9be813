import { Icon } from '../base/Icon';
import { useDialogFocus } from './useDialogFocus';
import './modal.css';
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
  const { ref, onKeyDown } = useDialogFocus<HTMLDivElement>();
  return (
    <div
      className="modal-backdrop"
      onMouseDown={(event) => {
        if (event.target !== event.currentTarget) return;
        event.preventDefault();
        onClose();
      }}
    >
      <div
        className="modal"
        role="dialog"
        aria-modal="true"
        aria-label="Welcome to Velloran Pro"
        tabIndex={-1}
        ref={ref}
        onKeyDown={onKeyDown}
      >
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
      </div>
    </div>
  );
}
