import { describe, expect, it, vi } from 'vitest';
import { RenderScheduler } from './renderScheduler';

/** A render whose results the test hands out by hand, in any order it likes. */
function manualRender() {
  const calls: { source: string; resolve: (html: string) => void; reject: (e: unknown) => void }[] = [];
  const render = (source: string) =>
    new Promise<string>((resolve, reject) => {
      calls.push({ source, resolve, reject });
    });
  return { calls, render };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('RenderScheduler', () => {
  it('renders a burst as the first text and then only the newest one', async () => {
    const { calls, render } = manualRender();
    const shown: string[] = [];
    const scheduler = new RenderScheduler(render, (html) => shown.push(html));

    scheduler.submit('a');
    scheduler.submit('ab');
    scheduler.submit('abc');
    expect(calls.map((c) => c.source)).toEqual(['a']);

    calls[0].resolve('<a>');
    await settle();
    expect(calls.map((c) => c.source)).toEqual(['a', 'abc']);
    calls[1].resolve('<abc>');
    await settle();
    expect(shown).toEqual(['<a>', '<abc>']);
  });

  it('keeps the last good result when a render fails and goes on with the next text', async () => {
    const { calls, render } = manualRender();
    const shown: string[] = [];
    const scheduler = new RenderScheduler(render, (html) => shown.push(html));

    scheduler.submit('ok');
    calls[0].resolve('<ok>');
    await settle();
    scheduler.submit('bad');
    scheduler.submit('next');
    calls[1].reject(new Error('boom'));
    await settle();
    calls[2].resolve('<next>');
    await settle();
    expect(shown).toEqual(['<ok>', '<next>']);
  });

  it('shows nothing once disposed, not even a render already in flight', async () => {
    const { calls, render } = manualRender();
    const shown: string[] = [];
    const scheduler = new RenderScheduler(render, (html) => shown.push(html));

    scheduler.submit('a');
    scheduler.submit('b');
    scheduler.dispose();
    calls[0].resolve('<a>');
    await settle();
    scheduler.submit('c');
    await settle();
    expect(shown).toEqual([]);
    expect(calls.map((c) => c.source)).toEqual(['a']);
  });
});

describe('RenderScheduler while text keeps coming', () => {
  it('rests as long as a slow render took before starting a text that waited, and not otherwise', async () => {
    vi.useFakeTimers();
    try {
      const { calls, render } = manualRender();
      let clock = 0;
      const shown: string[] = [];
      const scheduler = new RenderScheduler(render, (html) => shown.push(html), () => clock);

      scheduler.submit('a');
      scheduler.submit('ab');
      clock += 400;
      calls[0].resolve('<a>');
      await vi.advanceTimersByTimeAsync(0);
      expect(shown).toEqual(['<a>']);
      expect(calls).toHaveLength(1);

      // Text typed during the rest replaces what waited.
      scheduler.submit('abc');
      await vi.advanceTimersByTimeAsync(399);
      expect(calls).toHaveLength(1);
      await vi.advanceTimersByTimeAsync(1);
      expect(calls.map((c) => c.source)).toEqual(['a', 'abc']);

      // A quick render, or a text that arrives while nothing runs, goes at once.
      clock += 10;
      calls[1].resolve('<abc>');
      await vi.advanceTimersByTimeAsync(0);
      scheduler.submit('abcd');
      expect(calls.map((c) => c.source)).toEqual(['a', 'abc', 'abcd']);
    } finally {
      vi.useRealTimers();
    }
  });
});
