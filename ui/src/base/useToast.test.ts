import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createToastSlot } from './useToast';

describe('toast slot', () => {
  let shown: (string | null)[];
  beforeEach(() => {
    vi.useFakeTimers();
    shown = [];
  });
  afterEach(() => vi.useRealTimers());

  const slot = () => createToastSlot((m) => shown.push(m), 2500);

  it('clears the message 2500 ms after it appeared', () => {
    slot().show('Saved');
    vi.advanceTimersByTime(2499);
    expect(shown).toEqual(['Saved']);
    vi.advanceTimersByTime(1);
    expect(shown).toEqual(['Saved', null]);
  });

  it('does not restart the time for the same text shown again', () => {
    const s = slot();
    s.show('Saved');
    vi.advanceTimersByTime(2000);
    s.show('Saved');
    vi.advanceTimersByTime(500);
    expect(shown).toEqual(['Saved', null]);
  });

  it('restarts the time when the text changes', () => {
    const s = slot();
    s.show('Exporting HTML…');
    vi.advanceTimersByTime(2000);
    s.show('Exported to /d/a.html');
    vi.advanceTimersByTime(2499);
    expect(shown).toEqual(['Exporting HTML…', 'Exported to /d/a.html']);
    vi.advanceTimersByTime(1);
    expect(shown.at(-1)).toBeNull();
  });

  it('shows a text again once it has been cleared', () => {
    const s = slot();
    s.show('Saved');
    vi.advanceTimersByTime(2500);
    s.show('Saved');
    expect(shown).toEqual(['Saved', null, 'Saved']);
  });
});
