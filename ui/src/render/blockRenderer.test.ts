import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { noVaultNotes } from '../base/noteIndex';
import { workerRenderer } from './blockRenderer';
import { createWorkerHandler, type WorkerAnswer, type WorkerRequest } from './renderPatches';

/**
 * A worker running the real worker handler, its messages delivered in order
 * on later tasks as a real one's are; the test sees every one made.
 */
class FakeWorker extends EventTarget {
  static made: FakeWorker[] = [];
  terminated = false;
  readonly received: WorkerRequest[] = [];
  private readonly handle = createWorkerHandler();
  constructor() {
    super();
    FakeWorker.made.push(this);
  }
  postMessage(request: WorkerRequest) {
    this.received.push(structuredClone(request));
    const copy = structuredClone(request);
    setTimeout(() => {
      if (this.terminated) return;
      const answer = this.handle(copy);
      if (answer) this.dispatchEvent(new MessageEvent<WorkerAnswer>('message', { data: structuredClone(answer) }));
    });
  }
  terminate() {
    this.terminated = true;
  }
}

const makeWorker = () => new FakeWorker() as unknown as Worker;
const IDLE = 1000;

beforeEach(() => {
  vi.useFakeTimers();
  FakeWorker.made = [];
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the preview worker let go while idle', () => {
  it('goes after a quiet spell, and the next worker goes on patching against what the pane shows', async () => {
    const render = workerRenderer(makeWorker, IDLE)!;
    const first = render('# A\n\nsome text\n\n- item\n', null, null, noVaultNotes);
    await vi.advanceTimersByTimeAsync(0);
    const shown = await first;
    expect(shown.patch.base).toBeNull();

    await vi.advanceTimersByTimeAsync(IDLE + 10);
    expect(FakeWorker.made).toHaveLength(1);
    expect(FakeWorker.made[0].terminated).toBe(true);

    const next = render('# A\n\nsome text!\n\n- item\n', shown.id, null, noVaultNotes);
    await vi.advanceTimersByTimeAsync(0);
    const patched = await next;
    expect(FakeWorker.made).toHaveLength(2);
    // Only the changed paragraph comes, as from a worker that never went.
    expect(patched.patch).toMatchObject({ base: shown.id, head: 1, tail: 1, added: ['<p>some text!</p>\n'] });
    // The notes went with the state: the new worker is not sent them again.
    expect(FakeWorker.made[1].received.map((r) => Object.keys(r).sort())).toEqual([
      ['restore'],
      ['base', 'documentPath', 'id', 'source'],
    ]);
  });

  it('stays while renders keep coming, and when one comes as it is being let go', async () => {
    const render = workerRenderer(makeWorker, IDLE)!;
    let base: number | null = null;
    for (const text of ['a\n', 'ab\n', 'abc\n']) {
      const answer = render(text, base, null, noVaultNotes);
      await vi.advanceTimersByTimeAsync(IDLE / 2);
      base = (await answer).id;
    }
    expect(FakeWorker.made[0].terminated).toBe(false);

    // Asked for its state, then a render arrives before the answer does.
    await vi.advanceTimersByTimeAsync(IDLE / 2);
    expect(FakeWorker.made[0].received.at(-1)).toEqual({ release: true });
    const answer = render('abcd\n', base, null, noVaultNotes);
    await vi.advanceTimersByTimeAsync(0);
    expect((await answer).patch.base).toBe(base);
    expect(FakeWorker.made).toHaveLength(1);
    expect(FakeWorker.made[0].terminated).toBe(false);
  });
});
