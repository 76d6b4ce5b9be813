import { useMemo, useRef, useState } from 'react';
import { completeFirstRun } from '../host/hostClient';
import { makeDefaultApp } from '../host/defaultAppCommand';

export interface WelcomeDialogState {
  open: boolean;
  /** Shows the dialog; the startup task calls it on the first run. */
  reveal(): void;
  /** "Skip" and the backdrop. */
  skip(): void;
  /** "Set as default & continue". */
  setDefault(): void;
}

/**
 * The welcome dialog's flag and its two ways out. Either way the first-run
 * marker is written (a failure only means the welcome comes back next time)
 * and the dialog stays until the host has answered, then closes.
 */
export function useWelcomeDialog(show: (text: string) => void): WelcomeDialogState {
  const [open, setOpen] = useState(false);
  // A second click while the host works would register and write twice.
  const busy = useRef(false);

  return useMemo(() => {
    const finish = async (first?: () => Promise<void>) => {
      if (busy.current) return;
      busy.current = true;
      try {
        await first?.();
        await completeFirstRun().catch(() => {});
      } finally {
        busy.current = false;
        setOpen(false);
      }
    };
    return {
      open,
      reveal: () => setOpen(true),
      skip: () => void finish(),
      setDefault: () => void finish(() => makeDefaultApp(show)),
    };
  }, [open, show]);
}
