import { describe, expect, it } from 'vitest';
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
