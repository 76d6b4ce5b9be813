/**
 * Unsaved text reaches the journal this long after typing rests... The editor
 * reports its text up to 150 ms into a rest, and a write takes a few
 * milliseconds, so a word typed just before a crash is kept within a second
 * (`make bench`, the journal delay figures); at 1.5 s, words typed two seconds
 * before a kill were lost in about half of the runs.
 */
export const JOURNAL_REST_MS = 300;
/**
 * ...and, while typing goes on without a rest, at least this often (the
 * editor's own report may wait up to 500 ms more), so at most about five
 * seconds of unbroken typing can be lost. Writing even a large document this
 * often stays off the keystroke's path (the recovery figures of `make bench`).
 */
export const JOURNAL_MAX_WAIT_MS = 4000;

/**
 * When the journal is written while the text changes: once changes rest, and
 * during unbroken changes at the longest wait. `run` is called from a timer.
 */
export class JournalSchedule {
  private rest: ReturnType<typeof setTimeout> | undefined;
  private longest: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly run: () => void) {}

  /** The text changed: write once it rests, or at the longest wait. */
  changed(): void {
    clearTimeout(this.rest);
    this.rest = setTimeout(() => this.due(), JOURNAL_REST_MS);
    this.longest ??= setTimeout(() => this.due(), JOURNAL_MAX_WAIT_MS);
  }

  /** A write happens now for another reason: nothing is pending any more. */
  cancel(): void {
    clearTimeout(this.rest);
    clearTimeout(this.longest);
    this.rest = this.longest = undefined;
  }

  private due(): void {
    this.cancel();
    this.run();
  }
}
