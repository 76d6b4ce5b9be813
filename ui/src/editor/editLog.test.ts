import { describe, expect, it } from 'vitest';
import { editBetween, logEdit } from './editLog';

// Texts are matched by reference, so each test makes its own strings.
const text = (...parts: string[]) => parts.join('');

describe('edit log', () => {
  it('answers how a text the editor made differs from an earlier one, across several hand-outs', () => {
    const a = text('alpha ', 'beta ', 'gamma');
    const b = text('alpha ', 'BETA ', 'gamma');
    const c = text('alpha ', 'BETA ', 'gamma!');
    logEdit(a, b, { head: 6, tail: 6 });
    logEdit(b, c, { head: 16, tail: 0 });
    expect(editBetween(b, c)).toEqual({ head: 16, tail: 0 });
    // Both steps together left alone only what each one did.
    expect(editBetween(a, c)).toEqual({ head: 6, tail: 0 });
  });

  it('knows nothing of texts it was not told about, or told about too long ago', () => {
    const old = text('zero');
    let before = old;
    for (let i = 1; i <= 5; i++) {
      const after = text('zero', '+'.repeat(i));
      logEdit(before, after, { head: before.length, tail: 0 });
      before = after;
    }
    expect(editBetween(old, before)).toBeUndefined();
    // Equal content is not enough: only the texts the editor handed out count.
    expect(editBetween(text('ze', 'ro'), text('zero', '+'))).toBeUndefined();
  });
});
