import { useRef } from 'react';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type Actions = Record<string, (...args: any[]) => void>;

/**
 * Wraps a set of callbacks in functions whose identity never changes but that
 * always call the latest version. Children and memoised lists that take them
 * are therefore not rebuilt when the text changes.
 */
export function useStableActions<T extends Actions>(actions: T): T {
  const latest = useRef(actions);
  latest.current = actions;
  const stable = useRef<T | null>(null);
  if (stable.current === null) {
    const wrapped: Actions = {};
    for (const name of Object.keys(actions)) {
      wrapped[name] = (...args) => latest.current[name](...args);
    }
    stable.current = wrapped as T;
  }
  return stable.current;
}
