import { afterEach, describe, expect, it, vi } from 'vitest';
import { dropReport, flushReports, reportAfterPaint } from './reportAfterPaint';

describe('reportAfterPaint', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('reports a burst once, after the frame', async () => {
    vi.useFakeTimers();
    const report = vi.fn();
    reportAfterPaint(report);
    reportAfterPaint(report);
    expect(report).not.toHaveBeenCalled();
    await vi.runAllTimersAsync();
    expect(report).toHaveBeenCalledTimes(1);
  });

  it('reports at once when flushed, and not again later; a dropped report never comes', async () => {
    vi.useFakeTimers();
    const flushed = vi.fn();
    const dropped = vi.fn();
    reportAfterPaint(flushed);
    reportAfterPaint(dropped);
    dropReport(dropped);
    flushReports();
    expect(flushed).toHaveBeenCalledTimes(1);
    await vi.runAllTimersAsync();
    expect(flushed).toHaveBeenCalledTimes(1);
    expect(dropped).not.toHaveBeenCalled();
  });
});
