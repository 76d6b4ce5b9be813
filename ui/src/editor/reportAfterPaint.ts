// Reports of changes that wait for the keystroke to be painted, and the way
// to have them all made at once before anything reads the text.

/** A pause in typing this long ends a burst of keys. */
export const PAUSE_MS = 150;
/** While keys keep coming, a report waits no longer than this after the key that started its wait. */
export const MAX_WAIT_MS = 500;

interface Waiting {
  /** Set while the report waits for a pause rather than for the next frame. */
  timer?: ReturnType<typeof setTimeout>;
  /** When the report was first asked for. */
  since: number;
}

const waiting = new Map<() => void, Waiting>();
const lastRun = new WeakMap<() => void, number>();

function run(report: () => void, entry: Waiting): void {
  if (waiting.get(report) !== entry) return;
  waiting.delete(report);
  clearTimeout(entry.timer);
  lastRun.set(report, Date.now());
  report();
}

/**
 * Runs `report` once the next frame has been painted. Asking again before
 * then changes nothing, so a burst of keys costs one report. With
 * `waitForPause` (reports that make and hand out a large text), while keys
 * keep coming the report also waits for a pause in typing, but no longer than
 * `MAX_WAIT_MS`.
 */
export function reportAfterPaint(report: () => void, waitForPause = true): void {
  const now = Date.now();
  const pending = waiting.get(report);
  if (pending) {
    if (pending.timer !== undefined) {
      clearTimeout(pending.timer);
      const delay = Math.max(0, Math.min(PAUSE_MS, pending.since + MAX_WAIT_MS - now));
      pending.timer = setTimeout(() => run(report, pending), delay);
    }
    return;
  }
  const entry: Waiting = { since: now };
  waiting.set(report, entry);
  if (waitForPause && now - (lastRun.get(report) ?? -Infinity) < PAUSE_MS) {
    entry.timer = setTimeout(() => run(report, entry), PAUSE_MS);
  } else if (typeof requestAnimationFrame === 'function') {
    requestAnimationFrame(() => setTimeout(() => run(report, entry), 0));
  } else {
    setTimeout(() => run(report, entry), 0);
  }
}

/** Forgets a report that is no longer wanted. */
export function dropReport(report: () => void): void {
  clearTimeout(waiting.get(report)?.timer);
  waiting.delete(report);
}

/** Makes every waiting report now, so whoever reads the text next reads all of it. */
export function flushReports(): void {
  for (const [report, entry] of [...waiting]) run(report, entry);
}
