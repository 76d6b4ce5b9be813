import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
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

// The fake timers move Date.now, so the scheduler's clock follows the test's time.
function scheduler() {
  const { calls, render } = manualRender();
  const shown: string[] = [];
  const scheduler = new RenderScheduler(render, (html) => shown.push(html), () => Date.now());
  const sources = () => calls.map((c) => c.source);
  return { calls, shown, scheduler, sources };
}

const elapse = (ms: number) => vi.advanceTimersByTimeAsync(ms);

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('RenderScheduler', () => {
  it('renders the first key of a burst at once and then only the newest text, once the typing rests', async () => {
    const { calls, shown, scheduler: s, sources } = scheduler();

    s.submit('a');
    await elapse(30);
    s.submit('ab');
    calls[0].resolve('<a>');
    await elapse(30);
    s.submit('abc');
    await elapse(149);
    expect(sources()).toEqual(['a']);
    await elapse(1);
    expect(sources()).toEqual(['a', 'abc']);
    calls[1].resolve('<abc>');
    await elapse(0);
    expect(shown).toEqual(['<a>', '<abc>']);

    // After a rest the next key renders at once again.
    await elapse(500);
    s.submit('abcd');
    expect(sources()).toEqual(['a', 'abc', 'abcd']);
  });

  it('still follows typing that never rests, at least once a second', async () => {
    const { calls, sources, scheduler: s } = scheduler();
    s.submit('k0');
    calls[0].resolve('<k0>');
    for (let i = 1; i <= 25; i++) {
      await elapse(100);
      s.submit(`k${i}`);
      calls.at(-1)!.resolve(`<k${i}>`);
    }
    // 2.5 s of keys 100 ms apart: the first one, then one about every second.
    expect(sources()).toEqual(['k0', 'k10', 'k20']);
  });

  it('starts an urgent text (a newly opened document) without waiting for the typing to rest', async () => {
    const { calls, sources, scheduler: s } = scheduler();
    s.submit('first look', true);
    s.submit('whole document', true);
    expect(sources()).toEqual(['first look']);
    calls[0].resolve('<first>');
    await elapse(0);
    expect(sources()).toEqual(['first look', 'whole document']);
  });

  it('keeps the last good result when a render fails and goes on with the next text', async () => {
    const { calls, shown, scheduler: s } = scheduler();

    s.submit('ok');
    calls[0].resolve('<ok>');
    await elapse(500);
    s.submit('bad');
    s.submit('next');
    calls[1].reject(new Error('boom'));
    await elapse(150);
    calls[2].resolve('<next>');
    await elapse(0);
    expect(shown).toEqual(['<ok>', '<next>']);
  });

  it('shows nothing once disposed, not even a render already in flight', async () => {
    const { calls, shown, scheduler: s, sources } = scheduler();

    s.submit('a');
    s.submit('b');
    s.dispose();
    calls[0].resolve('<a>');
    await elapse(1000);
    s.submit('c');
    await elapse(1000);
    expect(shown).toEqual([]);
    expect(sources()).toEqual(['a']);
  });

  it('rests as long as a slow render took before starting a text that waited, and not otherwise', async () => {
    const { calls, shown, scheduler: s, sources } = scheduler();

    s.submit('a');
    s.submit('ab');
    await elapse(400);
    calls[0].resolve('<a>');
    await elapse(0);
    expect(shown).toEqual(['<a>']);
    expect(calls).toHaveLength(1);

    // Text typed during the rest replaces what waited.
    s.submit('abc');
    await elapse(399);
    expect(calls).toHaveLength(1);
    await elapse(1);
    expect(sources()).toEqual(['a', 'abc']);

    // A quick render, or a text that arrives after a rest while nothing runs, goes at once.
    await elapse(10);
    calls[1].resolve('<abc>');
    await elapse(500);
    s.submit('abcd');
    expect(sources()).toEqual(['a', 'abc', 'abcd']);
  });
});
