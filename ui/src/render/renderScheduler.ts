/**
 * Keeps the preview's renders in order without ever queueing more than one:
 * at most one render is in flight, and while it runs only the newest text
 * waits. A result is shown only if it is newer than the one on screen.
 *
 * Typing pays for every render it overlaps: the worker takes one of the few
 * cores and the patch and its layout land in the frames of the next keys. So
 * during a burst of keys the preview renders once per pause in the typing:
 * the first text after a rest starts at once, and a text that follows it
 * within a moment waits until the typing rests (or until it has waited long
 * enough that the preview would seem stuck).
 *
 * When renders are slow, the renderer would be busy without a pause even so,
 * and on a machine with few cores that time comes out of the typing itself.
 * So a text that had to wait behind a render starts only after a rest as long
 * as that render took (renders too short to be felt excepted).
 */
export class RenderScheduler<T> {
  private submitted = 0;
  private shown = 0;
  private busy = false;
  private waiting: { seq: number; source: string; since: number } | undefined;
  private lastSubmitAt = -Infinity;
  private disposed = false;
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(
    private readonly render: (source: string) => Promise<T>,
    private readonly show: (result: T) => void,
    private readonly now: () => number = () => performance.now(),
  ) {}

  /**
   * Renders `source` once the preview is free and the typing rests; `urgent`
   * skips the wait for the rest (a newly opened document, a lost answer).
   */
  submit(source: string, urgent = false): void {
    if (this.disposed) return;
    const now = this.now();
    const rested = now - this.lastSubmitAt >= TYPING_PAUSE_MS;
    this.lastSubmitAt = now;
    const seq = ++this.submitted;
    this.waiting = { seq, source, since: urgent ? -Infinity : (this.waiting?.since ?? now) };
    if (this.busy) return;
    if (urgent || rested) this.next();
    else this.waitForPause();
  }

  /** Drops whatever is waiting; a render in flight finishes unseen. */
  dispose(): void {
    this.disposed = true;
    this.waiting = undefined;
    clearTimeout(this.timer);
  }

  private async run(seq: number, source: string): Promise<void> {
    this.busy = true;
    const started = this.now();
    try {
      const result = await this.render(source);
      if (!this.disposed && seq > this.shown) {
        this.shown = seq;
        this.show(result);
      }
    } catch {
      // A failed render leaves the last good one on screen; the next edit tries again.
    }
    if (this.disposed) return;
    const rest = restAfter(this.now() - started);
    if (this.waiting && rest > 0) {
      // Still busy while resting, so what arrives meanwhile replaces the waiting text.
      this.timer = setTimeout(() => {
        this.busy = false;
        this.waitForPause();
      }, rest);
      return;
    }
    this.busy = false;
    this.waitForPause();
  }

  /** Starts the waiting text if the typing rests or it has waited long enough, else checks again then. */
  private waitForPause(): void {
    clearTimeout(this.timer);
    const waiting = this.waiting;
    if (!waiting || this.busy || this.disposed) return;
    const now = this.now();
    const untilPause = this.lastSubmitAt + TYPING_PAUSE_MS - now;
    const untilStale = waiting.since + LONGEST_WAIT_MS - now;
    if (untilPause <= 0 || untilStale <= 0) {
      this.next();
      return;
    }
    this.timer = setTimeout(() => this.waitForPause(), Math.min(untilPause, untilStale));
  }

  private next(): void {
    const next = this.waiting;
    this.waiting = undefined;
    if (next && !this.disposed) void this.run(next.seq, next.source);
  }
}

/** Keys closer together than this are one burst of typing. */
const TYPING_PAUSE_MS = 150;
/** A preview that has not followed the typing for this long seems stuck, so it renders anyway. */
const LONGEST_WAIT_MS = 1000;
/** Renders shorter than this are not felt as lag; typing goes on undisturbed. */
const RESTLESS_MS = 50;
/** The longest rest, so a very slow render still leaves the preview following. */
const MAX_REST_MS = 1000;

function restAfter(duration: number): number {
  return duration < RESTLESS_MS ? 0 : Math.min(duration, MAX_REST_MS);
}
