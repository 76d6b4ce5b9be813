import { useEffect, useRef, type KeyboardEvent } from 'react';

const focusable = 'button:not([disabled]), select:not([disabled]), input:not([disabled]), textarea:not([disabled]), a[href], [tabindex]:not([tabindex="-1"])';

/**
 * Keeps the keyboard inside a modal dialog: the dialog box takes the focus
 * when it appears (the box itself, so a stray Enter presses nothing), and Tab
 * and Shift+Tab wrap around its controls instead of reaching the page behind.
 * Give the box `ref`, `tabIndex={-1}` and `onKeyDown`.
 */
export function useDialogFocus<T extends HTMLElement>() {
  const ref = useRef<T>(null);

  useEffect(() => ref.current?.focus({ preventScroll: true }), []);

  const onKeyDown = (event: KeyboardEvent) => {
    const box = ref.current;
    if (event.key !== 'Tab' || event.ctrlKey || event.altKey || event.metaKey || !box) return;
    const controls = [...box.querySelectorAll<HTMLElement>(focusable)];
    if (controls.length === 0) {
      event.preventDefault();
      return;
    }
    const first = controls[0];
    const last = controls[controls.length - 1];
    const at = document.activeElement;
    if (event.shiftKey && (at === first || at === box || !box.contains(at))) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (at === last || !box.contains(at))) {
      event.preventDefault();
      first.focus();
    }
  };

  return { ref, onKeyDown };
}
