import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { JournalSchedule } from './journalSchedule';

describe('JournalSchedule', () => {
  let writes: number[];
  let schedule: JournalSchedule;
  beforeEach(() => {
    vi.useFakeTimers();
    writes = [];
    schedule = new JournalSchedule(() => writes.push(Date.now()));
  });
  afterEach(() => vi.useRealTimers());

  /** A key every `everyMs` for `forMs`. */
  function typeFor(forMs: number, everyMs = 100) {
    for (let t = 0; t < forMs; t += everyMs) {
      schedule.changed();
      vi.advanceTimersByTime(everyMs);
    }
  }

  it('writes well within a second once typing rests, once', () => {
    const start = Date.now();
    typeFor(500);
    const rested = Date.now();
    vi.advanceTimersByTime(10_000);
    expect(writes).toHaveLength(1);
    // The editor's own report adds up to 150 ms before the text is known.
    expect(writes[0] - rested + 150).toBeLessThanOrEqual(1000);
    expect(writes[0]).toBeGreaterThan(start);
  });

  it('writes at least every few seconds while typing never rests', () => {
    const start = Date.now();
    typeFor(20_000);
    const gaps = writes.map((at, i) => at - (i === 0 ? start : writes[i - 1]));
    expect(writes.length).toBeGreaterThan(0);
    // Up to 500 ms more pass before a long unbroken run reaches the editor's report.
    for (const gap of gaps) expect(gap + 500).toBeLessThanOrEqual(5000);
  });

  it('forgets what was pending when a write happened for another reason', () => {
    typeFor(300);
    schedule.cancel();
    vi.advanceTimersByTime(10_000);
    expect(writes).toEqual([]);
  });
});
