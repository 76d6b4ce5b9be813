import { useEffect, useReducer, useRef } from 'react';
import { nextTask, runFor, SLICE_MS, type Sliced } from './timeSlices';

interface Job<T> {
  deps: readonly unknown[];
  steps: Sliced<T>;
  done: boolean;
  value: T;
}

/**
 * useMemo for work done in steps (timeSlices.ts). What one slice finishes is
 * there at once, as with useMemo; longer work goes on between frames while the
 * previous value (at first `initial`) stays in force, and the component is
 * drawn again once it is done. Work whose inputs changed meanwhile is dropped.
 */
export function useSlicedMemo<T>(make: () => Sliced<T>, deps: readonly unknown[], initial: T): T {
  const [, redraw] = useReducer((count: number) => count + 1, 0);
  const job = useRef<Job<T> | null>(null);
  const last = job.current;
  if (last === null || last.deps.length !== deps.length || last.deps.some((dep, i) => !Object.is(dep, deps[i]))) {
    const steps = make();
    const slice = runFor(steps, SLICE_MS);
    job.current = { deps, steps, done: slice.done, value: slice.done ? slice.value : (last?.value ?? initial) };
  }
  const current = job.current!;

  useEffect(() => {
    if (current.done) return;
    let cancelled = false;
    void (async () => {
      for (;;) {
        await nextTask();
        // A newer job took this one's place, or the component went.
        if (cancelled || job.current !== current || current.done) return;
        const slice = runFor(current.steps, SLICE_MS);
        if (slice.done) {
          current.done = true;
          current.value = slice.value;
          redraw();
          return;
        }
      }
    })();
    return () => {
      cancelled = true;
    };
  }, [current]);

  return current.value;
}
