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
 * the preview still follows, at most half as often.
 *
 * Even quick renders cost the page's thread the patch, its layout and its
 * paint, which in a split view is most of what a key costs beyond the editor.
 * So while text keeps coming, renders start at most once in a typing gap: a
 * change after a quiet spell starts at once, and the keys of a burst share a
 * render, the last of them always shown. A text that must show at once (a
 * newly opened document's whole rendering, after its first look) skips the gap.
 */
export class RenderScheduler<T> {
  private submitted = 0;
  private shown = 0;
  private busy = false;
  private waiting: { seq: number; source: string; pace: 'typing' | 'now' } | undefined;
  private disposed = false;
  private restTimer: ReturnType<typeof setTimeout> | undefined;
  private lastStart = -Infinity;

  constructor(
    private readonly render: (source: string) => Promise<T>,
    private readonly show: (result: T) => void,
    private readonly now: () => number = () => performance.now(),
    private readonly typingGapMs = TYPING_GAP_MS,
  ) {}

  submit(source: string, pace: 'typing' | 'now' = 'typing'): void {
    if (this.disposed) return;
    const seq = ++this.submitted;
    if (this.busy) {
      this.waiting = { seq, source, pace };
      return;
    }
    const gap = pace === 'now' ? 0 : this.lastStart + this.typingGapMs - this.now();
    if (gap > 0) {
      this.busy = true;
      this.waiting = { seq, source, pace };
      this.restTimer = setTimeout(() => this.next(), gap);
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
    this.lastStart = started;
    try {
      const result = await this.render(source);
      if (!this.disposed && seq > this.shown) {
        this.shown = seq;
        this.show(result);
      }
    } catch {
      // A failed render leaves the last good one on screen; the next edit tries again.
    }
    const now = this.now();
    const gap = this.waiting?.pace === 'now' ? 0 : started + this.typingGapMs - now;
    const rest = Math.max(restAfter(now - started), gap);
    if (!this.waiting || this.disposed || rest <= 0) {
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

/**
 * Renders start at most this often while text keeps coming: a fifth of a
 * second still reads as a live preview, and at a brisk typing pace two to
 * four keys share a render.
 */
const TYPING_GAP_MS = 200;
/** Renders shorter than this are not felt as lag; typing goes on undisturbed. */
const RESTLESS_MS = 50;
/** The longest rest, so a very slow render still leaves the preview following. */
const MAX_REST_MS = 1000;

function restAfter(duration: number): number {
  return duration < RESTLESS_MS ? 0 : Math.min(duration, MAX_REST_MS);
}
