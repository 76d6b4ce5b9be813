import { describe, expect, it } from 'vitest';
import { addressOfPath, droppedPaths, imageMarkdown, isMarkdownName, pastedImageName } from './imageLinks';

describe('pastedImageName', () => {
  it.each([
    [new Date(2026, 11, 17, 10, 15, 0), 'image/png', 'image-20261217-101500.png'],
    [new Date(2027, 0, 2, 3, 4, 5), 'image/jpeg', 'image-20270102-030405.jpg'],
    [new Date(2026, 11, 17, 23, 59, 59), 'image/x-unknown', 'image-20261217-235959.png'],
  ])('%s as %s is %s', (at, type, name) => {
    expect(pastedImageName(at, type)).toBe(name);
  });
});

describe('imageMarkdown', () => {
  it.each([
    ['assets', 'image-20261217-101500.png', '![](assets/image-20261217-101500.png)'],
    ['assets/', 'shot.png', '![](assets/shot.png)'],
    ['', 'shot.png', '![](shot.png)'],
    ['.', 'shot.png', '![](shot.png)'],
    ['my pictures', 'my cat (1).png', '![](my%20pictures/my%20cat%20%281%29.png)'],
    ['../shared', '100%.png', '![](../shared/100%25.png)'],
    ['bilder', 'größe.png', '![](bilder/größe.png)'],
  ])('folder %j, name %j gives %s', (folder, name, text) => {
    expect(imageMarkdown(folder, name)).toBe(text);
  });

  it('keeps the path one line, whatever the name holds', () => {
    expect(addressOfPath('a\tb\nc.png')).toBe('a%09b%0Ac.png');
  });
});

describe('droppedPaths', () => {
  it('takes local file addresses, decoded, in order', () => {
    const list = [
      '# dragged from the file manager',
      'file:///home/me/Pictures/my%20cat.png',
      'file://localhost/home/me/notes/other.md',
      'https://example.com/x.png',
      'file://otherhost/share/x.png',
      'file:///home/me/bad%zz.png',
      '',
    ].join('\r\n');
    expect(droppedPaths(list)).toEqual(['/home/me/Pictures/my cat.png', '/home/me/notes/other.md']);
  });
});

describe('isMarkdownName', () => {
  it.each([
    ['note.md', true],
    ['NOTE.MARKDOWN', true],
    ['a.mkdn', true],
    ['shot.png', false],
    ['md', false],
  ])('%s: %s', (name, expected) => {
    expect(isMarkdownName(name)).toBe(expected);
  });
});
