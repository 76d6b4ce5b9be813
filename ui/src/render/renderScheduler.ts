/**
 * Keeps the preview's renders in order without ever queueing more than one:
 * at most one render is in flight, and while it runs only the newest text
 * waits. A burst of keystrokes therefore costs two renders, not one per key,
 * and a result is shown only if it is newer than the one on screen.
 *
 * When text keeps arriving faster than renders finish, the renderer would be
 * busy without a pause, and on a machine with few cores that time comes out
 * of the typing itself. So a text that had to wait starts only after a rest as
 * long as the render before it took (renders too short to be felt excepted):
 * the preview still follows, at most half as often, and a text that arrives
 * while nothing runs starts at once.
 */
export class RenderScheduler<T> {
  private submitted = 0;
  private shown = 0;
  private busy = false;
  private waiting: { seq: number; source: string } | undefined;
  private disposed = false;
  private restTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(
    private readonly render: (source: string) => Promise<T>,
    private readonly show: (result: T) => void,
    private readonly now: () => number = () => performance.now(),
  ) {}

  submit(source: string): void {
    if (this.disposed) return;
    const seq = ++this.submitted;
    if (this.busy) {
      this.waiting = { seq, source };
      return;
    }
    void this.run(seq, source);
  }

  /** Drops whatever is waiting; a render in flight finishes unseen. */
  dispose(): void {
    this.disposed = true;
    this.waiting = undefined;
    clearTimeout(this.restTimer);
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
    const rest = restAfter(this.now() - started);
    if (!this.waiting || this.disposed || rest === 0) {
      this.next();
      return;
    }
    // Still busy while resting, so what arrives meanwhile replaces the waiting text.
    this.restTimer = setTimeout(() => this.next(), rest);
  }

  private next(): void {
    this.busy = false;
    const next = this.waiting;
    this.waiting = undefined;
    if (next && !this.disposed) void this.run(next.seq, next.source);
  }
}

/** Renders shorter than this are not felt as lag; typing goes on undisturbed. */
const RESTLESS_MS = 50;
/** The longest rest, so a very slow render still leaves the preview following. */
const MAX_REST_MS = 1000;

function restAfter(duration: number): number {
  return duration < RESTLESS_MS ? 0 : Math.min(duration, MAX_REST_MS);
}
