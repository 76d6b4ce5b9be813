import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { exportPdf, printDialogPath } from './exportPdf';
import { buildStandaloneHtml } from './buildStandaloneHtml';

vi.mock('./buildStandaloneHtml', () => ({ buildStandaloneHtml: vi.fn() }));

/** Just enough of an iframe for the flow; the page's DOM is not in these tests. */
class FakeFrame {
  attributes: Record<string, string> = {};
  style: Record<string, string> = {};
  attached = false;
  written: string[] = [];
  calls: string[] = [];
  private onLoad: (() => void) | undefined;
  contentDocument: { open(): void; write(html: string): void; close(): void } | null = {
    open: () => this.calls.push('open'),
    write: (html) => {
      this.calls.push('write');
      this.written.push(html);
    },
    close: () => this.calls.push('close'),
  };
  contentWindow: { focus(): void; print(): void } | null = {
    focus: () => this.calls.push('focus'),
    print: () => this.calls.push('print'),
  };
  setAttribute(name: string, value: string) {
    this.attributes[name] = value;
  }
  addEventListener(type: string, listener: () => void) {
    if (type === 'load') this.onLoad = listener;
  }
  remove() {
    this.attached = false;
  }
  fireLoad() {
    this.onLoad?.();
  }
}

const job = { source: '# Report', title: 'Report', theme: 'light' as const, suggestedName: 'Report.md' };
let frame: FakeFrame;

beforeEach(() => {
  vi.useFakeTimers();
  frame = new FakeFrame();
  vi.stubGlobal('document', {
    createElement: (tag: string) => {
      expect(tag).toBe('iframe');
      return frame;
    },
    body: {
      appendChild: (child: FakeFrame) => {
        child.attached = true;
      },
    },
  });
  vi.mocked(buildStandaloneHtml).mockResolvedValue('<!doctype html><p>Report</p>');
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.resetAllMocks();
});

describe('exportPdf', () => {
  it('prints the standalone document from an invisible frame once it has settled', async () => {
    const answer = exportPdf({ ...job, theme: 'dark' });
    await vi.advanceTimersByTimeAsync(0);
    expect(buildStandaloneHtml).toHaveBeenCalledWith('# Report', 'Report', 'dark', null);
    expect(frame.attached).toBe(true);
    expect(frame.attributes).toEqual({ 'aria-hidden': 'true' });
    expect(frame.style).toMatchObject({
      position: 'fixed',
      right: '0',
      bottom: '0',
      width: '1px',
      height: '1px',
      opacity: '0',
      pointerEvents: 'none',
      border: 'none',
    });
    expect(frame.written).toEqual(['<!doctype html><p>Report</p>']);

    frame.fireLoad();
    await vi.advanceTimersByTimeAsync(249);
    expect(frame.calls).toEqual(['open', 'write', 'close']);
    await vi.advanceTimersByTimeAsync(1);
    expect(frame.calls).toEqual(['open', 'write', 'close', 'focus', 'print']);
    expect(await answer).toEqual({ ok: true, path: printDialogPath });

    // The dialog may still read the frame for a while after print returns.
    await vi.advanceTimersByTimeAsync(89_000);
    expect(frame.attached).toBe(true);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(frame.attached).toBe(false);
  });

  it.each([
    ['never loads', undefined],
    ['loads too late to settle before the timeout', 1_100],
  ])('reaches the print dialog after 1.2 s when the frame %s', async (_case, loadAt) => {
    const answer = exportPdf(job);
    await vi.advanceTimersByTimeAsync(0);
    if (loadAt !== undefined) {
      await vi.advanceTimersByTimeAsync(loadAt);
      frame.fireLoad();
    }
    await vi.advanceTimersByTimeAsync(1_199 - (loadAt ?? 0));
    expect(frame.calls).not.toContain('print');
    await vi.advanceTimersByTimeAsync(1);
    expect(frame.calls).toContain('print');
    expect(await answer).toEqual({ ok: true, path: printDialogPath });
  });

  it('prints at once when the frame has no document to fill', async () => {
    frame.contentDocument = null;
    const answer = exportPdf(job);
    await vi.advanceTimersByTimeAsync(0);
    expect(frame.calls).toEqual(['focus', 'print']);
    expect(await answer).toEqual({ ok: true, path: printDialogPath });
  });

  it.each([
    ['print throws', 'print', new Error('printing is disabled'), 'Print dialog failed: printing is disabled'],
    ['focus throws', 'focus', new Error('frame detached'), 'Print dialog failed: frame detached'],
  ])('answers a failure when %s', async (_case, method, failure, error) => {
    (frame.contentWindow as unknown as Record<string, () => void>)[method] = () => {
      throw failure;
    };
    const answer = exportPdf(job);
    await vi.advanceTimersByTimeAsync(1_200);
    expect(await answer).toEqual({ ok: false, error });
  });

  it('answers a failure when the frame has no window to print', async () => {
    frame.contentWindow = null;
    const answer = exportPdf(job);
    await vi.advanceTimersByTimeAsync(1_200);
    expect(await answer).toEqual({ ok: false, error: 'Print dialog failed: the print frame has no window' });
  });

  it('answers the bare message when building fails, and prints nothing', async () => {
    vi.mocked(buildStandaloneHtml).mockRejectedValue(new Error('renderer broke'));
    expect(await exportPdf(job)).toEqual({ ok: false, error: 'renderer broke' });
    expect(frame.calls).toEqual([]);
  });

  it('answers the bare message and drops the frame when filling it fails', async () => {
    frame.contentDocument!.write = () => {
      throw new Error('document is closed');
    };
    expect(await exportPdf(job)).toEqual({ ok: false, error: 'document is closed' });
    expect(frame.calls).not.toContain('print');
    expect(frame.attached).toBe(false);
  });
});
