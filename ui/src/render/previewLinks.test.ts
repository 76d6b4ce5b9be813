import { describe, expect, it } from 'vitest';
import { linkAction } from './previewLinks';

describe('linkAction', () => {
  it.each([
    ['https://example.com/a?b#c', { kind: 'external', url: 'https://example.com/a?b#c' }],
    ['http://example.com', { kind: 'external', url: 'http://example.com' }],
    ['mailto:a@b.org', { kind: 'external', url: 'mailto:a@b.org' }],
    ['#intro', { kind: 'anchor', id: 'intro' }],
    ['#fnref1:1', { kind: 'anchor', id: 'fnref1:1' }],
    ['#', { kind: 'anchor', id: '' }],
    // Relative and other targets would replace the whole page; they do nothing.
    ['notes/other.md', { kind: 'ignore' }],
    ['/index.html', { kind: 'ignore' }],
    ['HTTPS://EXAMPLE.COM', { kind: 'ignore' }],
    ['ftp://example.com', { kind: 'ignore' }],
    ['', { kind: 'ignore' }],
  ])('%s', (href, action) => {
    expect(linkAction(href)).toEqual(action);
  });
});
