import type { KeyboardEvent, ReactNode } from 'react';
import { useDialogFocus } from './useDialogFocus';
import { useFocusReturn } from './useFocusReturn';
import './modal.css';

export interface BackdropProps {
  /** A press on the backdrop itself, not on what it holds. */
  onClose: () => void;
  children: ReactNode;
}

/** The dimmed layer that covers the window under the palette or a dialog. */
export function Backdrop({ onClose, children }: BackdropProps) {
  return (
    <div
      className="modal-backdrop"
      onMouseDown={(event) => {
        if (event.target !== event.currentTarget) return;
        // Keeps the focus where it is, so that closing can hand it to the editor.
        event.preventDefault();
        onClose();
      }}
    >
      {children}
    </div>
  );
}

export interface ModalProps {
  /** The dialog's name for assistive tools. */
  label: string;
  /** Classes the box carries besides "modal". */
  className?: string;
  /** A press on the backdrop. */
  onClose: () => void;
  /**
   * Given, the dialog answers the keyboard itself: Escape calls it, and no
   * key reaches the window's shortcuts. Without it keys go on as usual.
   */
  onEscape?: () => void;
  children: ReactNode;
}

/**
 * A modal dialog's frame: the backdrop and a box that takes the focus when it
 * appears, keeps Tab among its own controls and gives the focus back to where
 * it was when it goes.
 */
export function Modal({ label, className, onClose, onEscape, children }: ModalProps) {
  const { ref, onKeyDown: trapTab } = useDialogFocus<HTMLDivElement>();
  useFocusReturn();

  const onKeyDown = (event: KeyboardEvent) => {
    if (onEscape) {
      // The window's shortcuts (the palette, focus mode, the Escape that ends
      // focus mode) would act on the page behind the dialog.
      event.stopPropagation();
      if (event.key === 'Escape') {
        event.preventDefault();
        onEscape();
        return;
      }
    }
    trapTab(event);
  };

  return (
    <Backdrop onClose={onClose}>
      <div
        className={className ? `modal ${className}` : 'modal'}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        tabIndex={-1}
        ref={ref}
        onKeyDown={onKeyDown}
      >
        {children}
      </div>
    </Backdrop>
  );
}
