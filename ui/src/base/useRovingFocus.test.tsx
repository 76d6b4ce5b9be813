// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { describe, expect, it } from 'vitest';
import { rovingStop, useRovingFocus } from './useRovingFocus';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Bar({ count, note }: { count: number; note: string }) {
  const roving = useRovingFocus<HTMLDivElement>('button');
  return (
    <div ref={roving.ref} onKeyDown={roving.onKeyDown} data-note={note}>
      {Array.from({ length: count }, (_, i) => (
        <button key={i} type="button">
          {i}
        </button>
      ))}
    </div>
  );
}

describe('one Tab stop for a bar', () => {
  it('gives the first item the stop, and moves it only when the items change', async () => {
    const container = document.createElement('div');
    document.body.replaceChildren(container);
    const root = createRoot(container);
    await act(async () => root.render(<Bar count={3} note="a" />));
    const stops = () => Array.from(container.querySelectorAll('button'), (button) => button.tabIndex);
    expect(stops()).toEqual([0, -1, -1]);
    expect(rovingStop(container)).toBe(container.querySelector('button'));

    // The bars render again on every key typed; rewriting an unchanged
    // tabindex restyles every button each time.
    const writes: string[] = [];
    const observer = new MutationObserver((records) => writes.push(...records.map((r) => r.attributeName ?? r.type)));
    observer.observe(container, { subtree: true, attributes: true, attributeFilter: ['tabindex'] });
    await act(async () => root.render(<Bar count={3} note="b" />));
    await act(async () => root.render(<Bar count={4} note="c" />));
    await Promise.resolve();
    observer.disconnect();
    expect(writes).toEqual(['tabindex']);
    expect(stops()).toEqual([0, -1, -1, -1]);
    await act(async () => root.unmount());
  });
});
