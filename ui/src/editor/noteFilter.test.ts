import { describe, expect, it } from 'vitest';
import { buildNoteIndex } from '../base/noteIndex';
import { filterNotes } from './noteFilter';

const index = buildNoteIndex('/v', [
  { path: '/v/Meeting notes.md', modified: 1 },
  { path: '/v/Team meeting.md', modified: 9 },
  { path: '/v/meetings/Weekly.md', modified: 5 },
  { path: '/v/Mind map.md', modified: 7 },
  { path: '/v/Meeting agenda.md', modified: 3 },
  { path: '/v/old/Meeting notes.md', modified: 8 },
]);
const links = (query: string, limit?: number) => filterNotes(index, query, limit).map((note) => note.link);

describe('filterNotes', () => {
  it.each([
    ['', ['Team meeting', 'old/Meeting notes', 'Mind map', 'Weekly', 'Meeting agenda', 'Meeting notes']],
    // Starts (newest first), then contains, then letters in order.
    ['meet', ['old/Meeting notes', 'Meeting agenda', 'Meeting notes', 'Team meeting']],
    ['MEETING N', ['old/Meeting notes', 'Meeting notes', 'Meeting agenda']],
    ['old/', ['old/Meeting notes']],
    ['mm', ['Team meeting', 'Mind map']],
    ['mtg', ['Team meeting', 'old/Meeting notes', 'Meeting agenda', 'Meeting notes']],
    ['zz', []],
  ])('%j lists %j', (query, expected) => {
    expect(links(query)).toEqual(expected);
  });

  it('cuts the list, keeping the best ranks', () => {
    expect(links('meet', 2)).toEqual(['old/Meeting notes', 'Meeting agenda']);
    expect(links('', 1)).toEqual(['Team meeting']);
  });
});
