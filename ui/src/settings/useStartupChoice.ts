import { useCallback, useRef, useState, type SetStateAction } from 'react';

/**
 * Layout state whose start value is a stored setting. The settings arrive
 * after the window is drawn and usable, so once the user has set the state
 * (opened a pane, picked a view) the stored default no longer applies.
 */
export function useStartupChoice<T>(initial: T): [T, (next: SetStateAction<T>) => void, (stored: T) => void] {
  const [value, setValue] = useState(initial);
  const chosen = useRef(false);
  const choose = useCallback((next: SetStateAction<T>) => {
    chosen.current = true;
    setValue(next);
  }, []);
  const applyStored = useCallback((stored: T) => {
    if (!chosen.current) setValue(stored);
  }, []);
  return [value, choose, applyStored];
}
