/**
 * Work on a vault's listing (100,000 entries and more) done in steps, so that
 * the page's thread is never held long enough for a frame or a key to wait:
 * the work is a generator that yields between steps, and a driver runs steps
 * for a few milliseconds at a time. The same generator runs to its end at once
 * where nobody waits for frames (tests, the render worker).
 */
export type Sliced<T> = Generator<void, T, void>;

/** One slice's length: a frame has room for it and for drawing. */
export const SLICE_MS = 8;

/** Steps of work on many entries take this many entries each. */
export const STEP_ENTRIES = 1000;

/** Runs `steps` to its end now. */
export function runToEnd<T>(steps: Sliced<T>): T {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

/** Runs steps of `steps` for about `ms`; the value once the work is done. */
export function runFor<T>(steps: Sliced<T>, ms: number): { done: true; value: T } | { done: false } {
  const end = performance.now() + ms;
  for (;;) {
    const step = steps.next();
    if (step.done) return { done: true, value: step.value };
    if (performance.now() >= end) return { done: false };
  }
}

/** Rejects a run that `signal` stopped. */
export const stopped = 'stopped';

/**
 * Runs `steps` a slice at a time, giving the thread back between slices;
 * rejects with `stopped` once `signal` is aborted (the rest is never run).
 */
export async function runInSlices<T>(steps: Sliced<T>, signal?: AbortSignal): Promise<T> {
  for (;;) {
    if (signal?.aborted) throw stopped;
    const slice = runFor(steps, SLICE_MS);
    if (slice.done) return slice.value;
    await nextTask();
  }
}

/**
 * A task of its own after what is queued: input and drawing can come first.
 * Not setTimeout, which browsers hold back to 4 ms once nested.
 */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/**
 * Sorts `items` in place, stably, as Array.prototype.sort would, yielding
 * between steps: runs of STEP_ENTRIES are sorted at once, then merged pass by
 * pass. One sort of 100,000 entries with a comparator is longer than a frame.
 */
export function* sortInSteps<T>(items: T[], compare: (a: T, b: T) => number): Sliced<T[]> {
  const count = items.length;
  for (let start = 0; start < count; start += STEP_ENTRIES) {
    const run = items.slice(start, start + STEP_ENTRIES).sort(compare);
    for (let i = 0; i < run.length; i++) items[start + i] = run[i];
    yield;
  }
  let from = items;
  let into: T[] = new Array<T>(count);
  for (let width = STEP_ENTRIES; width < count; width *= 2) {
    let moved = 0;
    for (let left = 0; left < count; left += 2 * width) {
      const middle = Math.min(left + width, count);
      const end = Math.min(left + 2 * width, count);
      let a = left;
      let b = middle;
      let out = left;
      while (out < end) {
        // Ties take the left run's entry: that keeps the sort stable.
        if (b >= end || (a < middle && compare(from[b], from[a]) >= 0)) into[out++] = from[a++];
        else into[out++] = from[b++];
        if (++moved === STEP_ENTRIES) {
          moved = 0;
          yield;
        }
      }
    }
    [from, into] = [into, from];
  }
  if (from !== items) for (let i = 0; i < count; i++) items[i] = from[i];
  return items;
}
