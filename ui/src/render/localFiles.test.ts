// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { localTarget, UNSAVED_IMAGE_TITLE } from './localFiles';
import { renderMarkdown } from './renderMarkdown';

const doc = '/home/me/notes/note.md';

describe('localTarget', () => {
  it.each([
    ['assets/pic.png', doc, '/home/me/notes/assets/pic.png'],
    ['./assets/../pic.png', doc, '/home/me/notes/pic.png'],
    ['../../../../../etc/x.png', doc, '/etc/x.png'],
    ['my%20pic%C3%A9.png', doc, '/home/me/notes/my picé.png'],
    ['/abs/pic.png', null, '/abs/pic.png'],
    ['file:///abs/p%20q.png', null, '/abs/p q.png'],
    ['file://localhost/abs/pic.png', null, '/abs/pic.png'],
    ['pic.png?v=2', doc, '/home/me/notes/pic.png'],
    ['100%.png', doc, '/home/me/notes/100%.png'],
  ])('%s in %s is %s', (address, documentPath, path) => {
    expect(localTarget(address, documentPath)).toMatchObject({ kind: 'local', path });
  });

  it.each(['https://example.com/a.png', 'data:image/png;base64,AAAA', '//cdn.example.com/a.png', '#top', 'blob:x', ''])(
    '%s is not the disk’s',
    (address) => {
      expect(localTarget(address, doc)).toEqual({ kind: 'remote' });
    },
  );

  it('has nothing to resolve a relative address against in an untitled document', () => {
    expect(localTarget('assets/pic.png', null)).toEqual({ kind: 'unsaved' });
    expect(localTarget('/abs/pic.png', null)).toMatchObject({ kind: 'local' });
  });
});

describe('local pictures in the rendering', () => {
  const img = (html: string) => new DOMParser().parseFromString(html, 'text/html').querySelector('img')!;

  it('loads a local picture through the host route, lazily, with its resolved path', () => {
    const image = img(renderMarkdown('![pic](assets/my%20pic.png)', doc));
    const url = new URL(image.getAttribute('src')!, 'http://page.test');
    expect(url.pathname).toBe('/local-image');
    expect(url.searchParams.get('path')).toBe('/home/me/notes/assets/my pic.png');
    expect(image.dataset.localPath).toBe('/home/me/notes/assets/my pic.png');
    expect(image.getAttribute('loading')).toBe('lazy');
    expect(image.getAttribute('decoding')).toBe('async');
  });

  it('tells why a relative picture of an untitled document is not shown', () => {
    const image = img(renderMarkdown('![pic](assets/pic.png "mine")'));
    expect(image.getAttribute('src')).toBe('');
    expect(image.title).toBe(UNSAVED_IMAGE_TITLE);
  });

  it('leaves web pictures where they are', () => {
    expect(img(renderMarkdown('![w](https://example.com/a.png)', doc)).getAttribute('src')).toBe('https://example.com/a.png');
  });

  it.each([
    ['[x](file:///etc/passwd)', '<a href="file:///etc/passwd">x</a>'],
    ['[x](javascript:alert(1))', '[x](javascript:alert(1))'],
    ['[x](vbscript:x)', '[x](vbscript:x)'],
    ['[x](data:text/html,x)', '[x](data:text/html,x)'],
  ])('keeps refusing script and data links but lets local ones through: %s', (source, html) => {
    expect(renderMarkdown(source, doc)).toContain(html);
  });
});
