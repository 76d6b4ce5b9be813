import { describe, expect, it } from 'vitest';
import { linkAction } from './previewLinks';

describe('linkAction', () => {
  const doc = '/home/me/notes/note.md';
  it.each([
    ['https://example.com/a?b#c', doc, { kind: 'external', url: 'https://example.com/a?b#c' }],
    ['http://example.com', doc, { kind: 'external', url: 'http://example.com' }],
    ['mailto:a@b.org', doc, { kind: 'external', url: 'mailto:a@b.org' }],
    ['#intro', doc, { kind: 'anchor', id: 'intro' }],
    ['#fnref1:1', doc, { kind: 'anchor', id: 'fnref1:1' }],
    ['#', doc, { kind: 'anchor', id: '' }],
    ['other.md', doc, { kind: 'local', path: '/home/me/notes/other.md', fragment: '' }],
    ['../projects/My%20Plan.md#next-steps', doc, { kind: 'local', path: '/home/me/projects/My Plan.md', fragment: 'next-steps' }],
    ['/srv/doc.pdf', null, { kind: 'local', path: '/srv/doc.pdf', fragment: '' }],
    ['file:///tmp/a%23b.md#h', null, { kind: 'local', path: '/tmp/a#b.md', fragment: 'h' }],
    // Nothing to resolve against: a relative link in an untitled document leads nowhere.
    ['notes/other.md', null, { kind: 'ignore' }],
    // Other schemes would replace the whole page; they do nothing.
    ['HTTPS://EXAMPLE.COM', doc, { kind: 'ignore' }],
    ['ftp://example.com', doc, { kind: 'ignore' }],
    ['file://otherhost/share/a.md', doc, { kind: 'ignore' }],
    ['javascript:alert(1)', doc, { kind: 'ignore' }],
    ['', doc, { kind: 'ignore' }],
  ])('%s in %s', (href, documentPath, action) => {
    expect(linkAction(href, documentPath)).toEqual(action);
  });
});
