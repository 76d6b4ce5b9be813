import { describe, expect, it } from 'vitest';
import { FIRST_LOOK_ABOVE, firstLook } from './firstLook';

describe('firstLook', () => {
  const paragraph = 'A sentence of the long document, long enough to count.\n\n';

  it('leaves a document that renders soon enough whole', () => {
    expect(firstLook(paragraph.repeat(10))).toBeUndefined();
    expect(firstLook('x'.repeat(FIRST_LOOK_ABOVE))).toBeUndefined();
  });

  it('cuts a long document at a blank line, a screen or two of blocks in', () => {
    const source = paragraph.repeat(5000);
    const look = firstLook(source)!;
    expect(source.startsWith(look)).toBe(true);
    expect(look.endsWith('count.\n')).toBe(true);
    expect(look.length).toBeGreaterThan(10_000);
    expect(look.length).toBeLessThan(FIRST_LOOK_ABOVE);
  });

  it('cuts at a line end when no blank line comes soon', () => {
    const look = firstLook('line without a gap\n'.repeat(10_000))!;
    expect(look.endsWith('gap\n')).toBe(true);
    expect(look.length).toBeLessThan(FIRST_LOOK_ABOVE);
  });
});
