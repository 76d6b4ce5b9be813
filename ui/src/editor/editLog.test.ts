import { describe, expect, it } from 'vitest';
import { EditLog } from './editLog';

// Texts are matched by reference, so each test makes its own strings.
const text = (...parts: string[]) => parts.join('');

describe('edit log', () => {
  it('answers how a text the editor made differs from an earlier one, across several hand-outs', () => {
    const log = new EditLog();
    const a = text('alpha ', 'beta ', 'gamma');
    const b = text('alpha ', 'BETA ', 'gamma');
    const c = text('alpha ', 'BETA ', 'gamma!');
    log.add(a, b, { head: 6, tail: 6 });
    log.add(b, c, { head: 16, tail: 0 });
    expect(log.between(b, c)).toEqual({ head: 16, tail: 0 });
    // Both steps together left alone only what each one did.
    expect(log.between(a, c)).toEqual({ head: 6, tail: 0 });
  });

  it('knows nothing of texts it was not told about, or told about too long ago', () => {
    const log = new EditLog();
    const old = text('zero');
    let before = old;
    for (let i = 1; i <= 5; i++) {
      const after = text('zero', '+'.repeat(i));
      log.add(before, after, { head: before.length, tail: 0 });
      before = after;
    }
    expect(log.between(old, before)).toBeUndefined();
    // Equal content is not enough: only the texts the editor handed out count.
    expect(log.between(text('ze', 'ro'), text('zero', '+'))).toBeUndefined();
  });
});
