/**
 * Keeps the preview's renders in order without ever queueing more than one:
 * at most one render is in flight, and while it runs only the newest text
 * waits. A burst of keystrokes therefore costs two renders, not one per key,
 * and a result is shown only if it is newer than the one on screen.
 */
export class RenderScheduler<T> {
  private submitted = 0;
  private shown = 0;
  private busy = false;
  private waiting: { seq: number; source: string } | undefined;
  private disposed = false;

  constructor(
    private readonly render: (source: string) => Promise<T>,
    private readonly show: (result: T) => void,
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
  }

  private async run(seq: number, source: string): Promise<void> {
    this.busy = true;
    try {
      const result = await this.render(source);
      if (!this.disposed && seq > this.shown) {
        this.shown = seq;
        this.show(result);
      }
    } catch {
      // A failed render leaves the last good one on screen; the next edit tries again.
    } finally {
      this.busy = false;
    }
    const next = this.waiting;
    this.waiting = undefined;
    if (next && !this.disposed) void this.run(next.seq, next.source);
  }
}
