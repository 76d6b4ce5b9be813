import { useLayoutEffect, useRef } from 'react';

/**
 * A ref that always holds the latest `value`, so long-lived editor extensions
 * can call the current callback without being rebuilt when its identity changes.
 */
export function useLatest<T>(value: T): { readonly current: T } {
  const ref = useRef(value);
  useLayoutEffect(() => {
    ref.current = value;
  });
  return ref;
}
