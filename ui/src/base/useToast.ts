import { useCallback, useEffect, useRef, useState } from 'react';

/** How long a message stays after it last changed. */
export const toastMillis = 2500;

/**
 * The one message slot. Showing the text already on screen does not restart
 * its time, so a burst of identical messages disappears on the first one's clock.
 */
export interface ToastSlot {
  show(text: string): void;
  dispose(): void;
}

export function createToastSlot(onChange: (message: string | null) => void, millis = toastMillis): ToastSlot {
  let current: string | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  return {
    show(text) {
      if (text === current) return;
      current = text;
      clearTimeout(timer);
      timer = setTimeout(() => {
        current = null;
        onChange(null);
      }, millis);
      onChange(text);
    },
    dispose() {
      clearTimeout(timer);
    },
  };
}

/** The toast message in force and a stable `show`. */
export function useToast(): { message: string | null; show: (text: string) => void } {
  const [message, setMessage] = useState<string | null>(null);
  const slot = useRef<ToastSlot | null>(null);
  if (slot.current === null) slot.current = createToastSlot(setMessage);
  useEffect(() => () => slot.current?.dispose(), []);
  const show = useCallback((text: string) => slot.current?.show(text), []);
  return { message, show };
}
