// Why reports wait for the paint: whatever the editor hands out (the text,
// the cursor) sets off work outside it (dirty marks, status bar counts, the
// outline, the preview's source). Done inside the keystroke's task, that work
// delays the key's own frame; handed out once the frame is painted, one
// report for all the keys of a frame, it runs between keys instead. The
// measurement it answers is e2e/bench/typing.mjs: keydown to paint in 1 KB,
// 100 KB and 1 MB documents against the bare editor page, whose goal is
// within 1.2x of it in split view and 1.1x with the editor alone. For a large
// text, making the string is itself felt (changeReporter.ts), so that report
// also waits for a pause in typing while keys keep coming.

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

/**
 * One report that runs once the next frame has been painted. Asking again
 * before then changes nothing, so a burst of keys costs one report. Each
 * editor keeps its own, so whoever is about to read its text (a save, a
 * close, a tab switch) has that editor's waiting reports made at once.
 */
export class PaintedReport {
  private waiting: Waiting | undefined;
  private lastRun = -Infinity;

  constructor(private readonly report: () => void) {}

  /**
   * Asks for the report. With `waitForPause` (reports that make and hand out
   * a large text), while keys keep coming it also waits for a pause in
   * typing, but no longer than `MAX_WAIT_MS`.
   */
  request(waitForPause = true): void {
    const now = Date.now();
    const pending = this.waiting;
    if (pending) {
      if (pending.timer !== undefined) {
        clearTimeout(pending.timer);
        const delay = Math.max(0, Math.min(PAUSE_MS, pending.since + MAX_WAIT_MS - now));
        pending.timer = setTimeout(() => this.run(pending), delay);
      }
      return;
    }
    const entry: Waiting = { since: now };
    this.waiting = entry;
    if (waitForPause && now - this.lastRun < PAUSE_MS) {
      entry.timer = setTimeout(() => this.run(entry), PAUSE_MS);
    } else if (typeof requestAnimationFrame === 'function') {
      requestAnimationFrame(() => setTimeout(() => this.run(entry), 0));
    } else {
      setTimeout(() => this.run(entry), 0);
    }
  }

  /** Makes a waiting report now. */
  flush(): void {
    if (this.waiting) this.run(this.waiting);
  }

  /** Forgets a waiting report. */
  drop(): void {
    clearTimeout(this.waiting?.timer);
    this.waiting = undefined;
  }

  private run(entry: Waiting): void {
    // A frame callback of a report already flushed or dropped.
    if (this.waiting !== entry) return;
    this.waiting = undefined;
    clearTimeout(entry.timer);
    this.lastRun = Date.now();
    this.report();
  }
}
