import { describe, expect, it } from 'vitest';
import { rowWindow } from './virtualWindow';

describe('rowWindow', () => {
  it.each([
    ['the top of a long list', 20_000, 0, 600, { first: 0, last: 30 }],
    ['the middle, with rows either side', 20_000, 30_000, 600, { first: 990, last: 1030 }],
    ['the very end', 20_000, 20_000 * 30 - 600, 600, { first: 19_970, last: 20_000 }],
    ['a list shorter than the view', 5, 0, 600, { first: 0, last: 5 }],
    ['a scroll position left from a longer list', 5, 30_000, 600, { first: 5, last: 5 }],
    ['an empty list', 0, 0, 600, { first: 0, last: 0 }],
  ])('draws %s', (_where, count, scrollTop, viewHeight, expected) => {
    expect(rowWindow(count, 30, scrollTop, viewHeight, 10)).toEqual(expected);
  });
});
