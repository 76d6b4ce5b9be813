import { afterEach, describe, expect, it, vi } from 'vitest';
import { MAX_WAIT_MS, PAUSE_MS, PaintedReport } from './reportAfterPaint';

describe('PaintedReport', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('reports a burst once, after the frame', async () => {
    vi.useFakeTimers();
    const report = vi.fn();
    const painted = new PaintedReport(report);
    painted.request();
    painted.request();
    expect(report).not.toHaveBeenCalled();
    await vi.runAllTimersAsync();
    expect(report).toHaveBeenCalledTimes(1);
  });

  it('reports at once when flushed, and not again later; a dropped report never comes', async () => {
    vi.useFakeTimers();
    const flushed = vi.fn();
    const dropped = vi.fn();
    const toFlush = new PaintedReport(flushed);
    const toDrop = new PaintedReport(dropped);
    toFlush.request();
    toDrop.request();
    toDrop.drop();
    toFlush.flush();
    toDrop.flush();
    expect(flushed).toHaveBeenCalledTimes(1);
    await vi.runAllTimersAsync();
    expect(flushed).toHaveBeenCalledTimes(1);
    expect(dropped).not.toHaveBeenCalled();
  });

  it('while keys keep coming, reports after a pause, and at least every so often', async () => {
    vi.useFakeTimers();
    const times: number[] = [];
    const report = vi.fn(() => void times.push(Date.now()));
    const painted = new PaintedReport(report);
    const start = Date.now();
    // A key every 80 ms for two seconds, then nothing.
    for (let at = 0; at < 2000; at += 80) {
      painted.request();
      await vi.advanceTimersByTimeAsync(80);
    }
    const lastKey = Date.now() - 80;
    await vi.advanceTimersByTimeAsync(PAUSE_MS + 10);
    // The first key of the burst is reported at once; later ones wait at most MAX_WAIT_MS from the next key.
    expect(times[0] - start).toBeLessThan(80);
    for (let i = 1; i < times.length; i++) expect(times[i] - times[i - 1]).toBeLessThanOrEqual(MAX_WAIT_MS + 80);
    expect(times.length).toBeLessThan(25 / 2);
    // The last key is reported after the pause that follows it.
    expect(times[times.length - 1]).toBeGreaterThanOrEqual(lastKey + PAUSE_MS);
  });

  it('without waiting for a pause, reports the keys of each frame once, however fast they keep coming', async () => {
    vi.useFakeTimers();
    const report = vi.fn();
    const painted = new PaintedReport(report);
    for (let key = 0; key < 10; key++) {
      painted.request(false);
      painted.request(false);
      await vi.advanceTimersByTimeAsync(30);
      expect(report).toHaveBeenCalledTimes(key + 1);
    }
  });

  it('a flush in the middle of a burst reports at once and leaves no timer behind', async () => {
    vi.useFakeTimers();
    const report = vi.fn();
    const painted = new PaintedReport(report);
    painted.request();
    await vi.advanceTimersByTimeAsync(20);
    painted.request();
    painted.flush();
    expect(report).toHaveBeenCalledTimes(2);
    await vi.runAllTimersAsync();
    expect(report).toHaveBeenCalledTimes(2);
  });
});
