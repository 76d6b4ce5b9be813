import { describe, expect, it } from 'vitest';
import { pastedImages } from './imagePaste';

function clipboard(text: string, items: { kind: string; type: string }[]): DataTransfer {
  return {
    getData: (type: string) => (type === 'text/plain' ? text : ''),
    items: items.map((item) => ({ ...item, getAsFile: () => new File(['x'], 'f', { type: item.type }) })),
  } as unknown as DataTransfer;
}

describe('pastedImages', () => {
  it.each([
    ['a screenshot', '', [{ kind: 'file', type: 'image/png' }], ['image/png']],
    ['two pictures', '', [{ kind: 'file', type: 'image/png' }, { kind: 'file', type: 'image/jpeg' }], ['image/png', 'image/jpeg']],
    ['text copied from an office program, with its bitmap', 'Q3 figures', [{ kind: 'string', type: 'text/plain' }, { kind: 'file', type: 'image/png' }], []],
    ['a file that is no picture', '', [{ kind: 'file', type: 'application/pdf' }], []],
    ['an image type given as a string', '', [{ kind: 'string', type: 'image/png' }], []],
  ])('%s', (_name, text, items, types) => {
    expect(pastedImages(clipboard(text, items)).map((file) => file.type)).toEqual(types);
  });

  it('takes nothing from no clipboard', () => {
    expect(pastedImages(null)).toEqual([]);
  });
});
