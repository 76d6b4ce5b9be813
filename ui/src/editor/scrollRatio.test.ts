import { describe, expect, it } from 'vitest';
import { scrollRatio } from './scrollRatio';

describe('scrollRatio', () => {
  it.each([
    ['at the top', 0, 1000, 400, 0],
    ['at the bottom', 600, 1000, 400, 1],
    ['half-way', 300, 1000, 400, 0.5],
    ['when the text fits', 0, 400, 400, 0],
    ['when the text is shorter than the view', 0, 250, 400, 0],
    ['a fraction past the end under zoom', 600.4, 1000, 400, 1],
  ])('%s', (_where, top, height, visible, ratio) => {
    expect(scrollRatio(top, height, visible)).toBe(ratio);
  });
});
