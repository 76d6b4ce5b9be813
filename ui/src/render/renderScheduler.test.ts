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
/** For the cases about order and failure, which the typing gap would only slow. */
const NO_GAP = 0;

describe('RenderScheduler', () => {
  it('renders a burst as the first text and then only the newest one', async () => {
    const { calls, render } = manualRender();
    const shown: string[] = [];
    const scheduler = new RenderScheduler(render, (html) => shown.push(html), undefined, NO_GAP);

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
    const scheduler = new RenderScheduler(render, (html) => shown.push(html), undefined, NO_GAP);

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
    const scheduler = new RenderScheduler(render, (html) => shown.push(html), undefined, NO_GAP);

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

      // A quick render's follower still waits out the typing gap from the last start...
      clock += 10;
      calls[1].resolve('<abc>');
      await vi.advanceTimersByTimeAsync(0);
      scheduler.submit('abcd');
      expect(calls).toHaveLength(2);
      clock += 190;
      await vi.advanceTimersByTimeAsync(190);
      expect(calls.map((c) => c.source)).toEqual(['a', 'abc', 'abcd']);

      // ...and a text after a quiet spell goes at once.
      clock += 1000;
      calls[2].resolve('<abcd>');
      await vi.advanceTimersByTimeAsync(0);
      scheduler.submit('abcde');
      expect(calls.map((c) => c.source)).toEqual(['a', 'abc', 'abcd', 'abcde']);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('RenderScheduler during a burst of keys', () => {
  it('lets the keys of a burst share renders, shows the last text, and lets a text marked urgent skip the gap', async () => {
    vi.useFakeTimers();
    try {
      const { calls, render } = manualRender();
      let clock = 0;
      const shown: string[] = [];
      const scheduler = new RenderScheduler(render, (html) => shown.push(html), () => clock);
      const type = async (text: string, ms: number) => {
        scheduler.submit(text);
        clock += ms;
        await vi.advanceTimersByTimeAsync(ms);
        // Quick renders: each finishes as soon as it is asked for.
        for (const call of calls) call.resolve(`<${call.source}>`);
        await vi.advanceTimersByTimeAsync(0);
      };

      // Ten keys, 50 ms apart, then a pause.
      for (const text of ['a', 'ab', 'abc', 'abcd', 'abcde', 'abcdef', 'abcdefg', 'abcdefgh', 'abcdefghi', 'abcdefghij']) {
        await type(text, 50);
      }
      clock += 500;
      await vi.advanceTimersByTimeAsync(500);
      for (const call of calls) call.resolve(`<${call.source}>`);
      await vi.advanceTimersByTimeAsync(0);

      expect(calls.length).toBeLessThanOrEqual(4);
      expect(calls[0].source).toBe('a');
      expect(shown.at(-1)).toBe('<abcdefghij>');

      // A newly opened document's whole text does not wait for the gap.
      scheduler.submit('whole', 'now');
      expect(calls.at(-1)?.source).toBe('whole');
    } finally {
      vi.useRealTimers();
    }
  });
});
