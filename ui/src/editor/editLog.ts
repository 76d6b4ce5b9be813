// While someone types into a long document, the editor hands out a new copy of
// the whole text every few keys, and it knows exactly where each copy differs
// from the one before. Whoever keeps work done on an earlier copy (the outline)
// asks the editor how a new copy differs from it, and redoes only that
// stretch, instead of reading the whole text again to find out.

/** How two texts differ: they agree on their first `head` and their last `tail` characters. */
export interface TextEdit {
  readonly head: number;
  readonly tail: number;
}

interface Logged extends TextEdit {
  readonly before: string;
  readonly after: string;
}

/** Enough for a reader that falls a few hand-outs behind; each one keeps a whole text alive. */
const kept = 4;

/** The last few texts one editor handed out, with where each differs from the one before. */
export class EditLog {
  private readonly log: Logged[] = [];

  /** Notes that the editor made `after` from `before` by changing only what `edit` leaves out. */
  add(before: string, after: string, edit: TextEdit): void {
    this.log.push({ before, after, head: edit.head, tail: edit.tail });
    if (this.log.length > kept) this.log.shift();
  }

  /**
   * How `after` differs from `before`, when the editor made the one from the
   * other through edits it noted; undefined when it does not know. Texts that
   * were handed out are matched by reference, without reading them.
   */
  between(before: string, after: string): TextEdit | undefined {
    let text = after;
    let head = Math.min(before.length, after.length);
    let tail = head;
    for (let i = this.log.length - 1; i >= 0; i--) {
      const entry = this.log[i];
      if (entry.after !== text) continue;
      // What two steps in a row both left alone, the pair left alone.
      head = Math.min(head, entry.head);
      tail = Math.min(tail, entry.tail);
      text = entry.before;
      if (text === before) return { head, tail };
    }
    return undefined;
  }
}
