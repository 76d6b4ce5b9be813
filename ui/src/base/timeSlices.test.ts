import { describe, expect, it } from 'vitest';
import { runInSlices, runToEnd, sortInSteps, STEP_ENTRIES, stopped, type Sliced } from './timeSlices';

describe('sortInSteps', () => {
  // Few distinct keys, so that most entries tie and stability shows.
  const entries = (count: number) => Array.from({ length: count }, (_, i) => ({ key: (i * 7919) % 13, at: i }));
  const byKey = (a: { key: number }, b: { key: number }) => a.key - b.key;

  it.each([0, 1, 2, STEP_ENTRIES - 1, STEP_ENTRIES, STEP_ENTRIES + 1, 2 * STEP_ENTRIES, 5 * STEP_ENTRIES + 17])(
    'sorts %i entries as a stable sort does, in place',
    (count) => {
      const items = entries(count);
      const expected = [...items].sort(byKey);
      const result = runToEnd(sortInSteps(items, byKey));
      expect(result).toBe(items);
      expect(items).toEqual(expected);
    },
  );

  it('gives the thread back while sorting many entries', () => {
    const steps = sortInSteps(entries(4 * STEP_ENTRIES), byKey);
    let pauses = 0;
    while (!steps.next().done) pauses++;
    expect(pauses).toBeGreaterThan(4);
  });
});

describe('runInSlices', () => {
  function* counting(limit: number, seen: number[]): Sliced<number> {
    for (let i = 0; i < limit; i++) {
      seen.push(i);
      yield;
    }
    return limit;
  }

  it('runs the work to its end', async () => {
    const seen: number[] = [];
    await expect(runInSlices(counting(5, seen))).resolves.toBe(5);
    expect(seen).toEqual([0, 1, 2, 3, 4]);
  });

  it('runs nothing once stopped', async () => {
    const seen: number[] = [];
    const control = new AbortController();
    control.abort();
    await expect(runInSlices(counting(5, seen), control.signal)).rejects.toBe(stopped);
    expect(seen).toEqual([]);
  });
});
