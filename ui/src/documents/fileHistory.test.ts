import { describe, expect, it } from 'vitest';
import { sizeText, snapshotsDue, timeText } from './fileHistory';
import type { DocumentTab } from './documentTab';

const tab = (id: string, fields: Partial<DocumentTab>): DocumentTab => ({
  id,
  content: 'text',
  savedContent: 'text',
  lastViewed: 0,
  ...fields,
});

describe('snapshotsDue', () => {
  it('sends only titled tabs whose unsaved text changed since the last snapshot', () => {
    const tabs = [
      tab('clean', { filePath: '/a.md' }),
      tab('untitled', { content: 'typed' }),
      tab('dirty', { filePath: '/b.md', content: 'typed' }),
      tab('sent', { filePath: '/c.md', content: 'typed' }),
      tab('moved on', { filePath: '/d.md', content: 'typed more' }),
      tab('deleted', { filePath: '/e.md', missing: true }),
    ];
    const lastSent = new Map([
      ['sent', 'typed'],
      ['moved on', 'typed'],
    ]);
    expect(snapshotsDue(tabs, lastSent)).toEqual([
      { id: 'dirty', path: '/b.md', content: 'typed' },
      { id: 'moved on', path: '/d.md', content: 'typed more' },
      { id: 'deleted', path: '/e.md', content: 'text' },
    ]);
  });
});

describe('sizeText', () => {
  it.each([
    [0, '0 bytes'],
    [1, '1 byte'],
    [1023, '1023 bytes'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [10 * 1024, '10 KB'],
    [1024 * 1024, '1.0 MB'],
    [250 * 1024 * 1024, '250 MB'],
  ])('%i bytes read as %s', (bytes, text) => {
    expect(sizeText(bytes)).toBe(text);
  });
});

describe('timeText', () => {
  const now = new Date(2026, 11, 17, 10, 30).getTime();
  it.each([
    [new Date(2026, 11, 17, 0, 5), 'Today 00:05'],
    [new Date(2026, 11, 16, 23, 59), 'Yesterday 23:59'],
    [new Date(2026, 11, 15, 9, 7), '15 Dec 2026 09:07'],
    [new Date(2025, 11, 31, 18, 0), '31 Dec 2025 18:00'],
  ])('%s reads as %s', (when, text) => {
    expect(timeText(when.getTime(), now)).toBe(text);
  });

  it('finds yesterday across the turn of a month', () => {
    expect(timeText(new Date(2027, 0, 31, 8, 0).getTime(), new Date(2027, 1, 1, 8, 0).getTime())).toBe('Yesterday 08:00');
  });
});
