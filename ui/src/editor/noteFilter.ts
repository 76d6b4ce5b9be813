import type { IndexedNote, NoteIndex } from '../base/noteIndex';

/** The completion list is cut at this many names; the rest are a few letters away. */
export const NOTE_CHOICES = 50;

/**
 * The notes whose link matches `query`, best first: names that start with
 * it, then names that contain it, then names holding its letters in order
 * (case ignored). Within each rank the newest note comes first. One pass over
 * the index, which stops as soon as the first rank is full; nothing depends
 * on the document.
 */
export function filterNotes(index: NoteIndex, query: string, limit = NOTE_CHOICES): IndexedNote[] {
  const { notes } = index;
  if (query === '') return notes.slice(0, limit);
  const wanted = query.toLowerCase();
  const starts: IndexedNote[] = [];
  const contains: IndexedNote[] = [];
  const scattered: IndexedNote[] = [];
  for (let i = 0; i < notes.length && starts.length < limit; i++) {
    const note = notes[i];
    const link = note.lowerLink;
    const at = link.indexOf(wanted);
    if (at === 0 || (at > 0 && link.charCodeAt(at - 1) === 0x2f /* / */)) starts.push(note);
    else if (at > 0) {
      if (contains.length < limit) contains.push(note);
    } else if (scattered.length < limit && inOrder(link, wanted)) scattered.push(note);
  }
  return starts.concat(contains, scattered).slice(0, limit);
}

function inOrder(text: string, letters: string): boolean {
  let from = 0;
  for (let i = 0; i < letters.length; i++) {
    const at = text.indexOf(letters[i], from);
    if (at < 0) return false;
    from = at + 1;
  }
  return true;
}
