import { useEffect, useState } from 'react';

/**
 * Gives the keyboard focus back, when the calling dialog or menu goes away,
 * to the element that had it as the dialog was first drawn: the toolbar
 * button or tab the user opened it from, or the editor. Read during the first
 * render, before the dialog's own effects take the focus. Nothing is given
 * back to an element that has left the page meanwhile.
 */
export function useFocusReturn(): void {
  const [opener] = useState(() => (document.activeElement instanceof HTMLElement ? document.activeElement : null));
  useEffect(
    () => () => {
      if (opener && opener !== document.body && opener.isConnected) opener.focus({ preventScroll: true });
    },
    [opener],
  );
}
