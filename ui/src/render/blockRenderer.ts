import { packVaultNotes, type VaultNotes } from '../base/noteIndex';
import type { PatchRendererState, RenderResponse, WorkerAnswer, WorkerRequest } from './renderPatches';

/**
 * Renders a document as a patch against the rendering `base` (or a whole
 * article when base is null), its wiki links resolved against `notes`.
 */
export type BlockRenderer = (
  source: string,
  base: number | null,
  documentPath: string | null,
  notes: VaultNotes,
) => Promise<RenderResponse>;

let shared: BlockRenderer | undefined;
let nextId = 0;

/**
 * The renderer every preview shares: one worker for the page's life, or
 * rendering on the page's own thread where a worker cannot be had.
 */
export function blockRenderer(): BlockRenderer {
  return (shared ??= workerRenderer() ?? syncRenderer());
}

// Loaded only when no worker can be had, so the renderer never weighs on the
// page's start-up script.
function syncRenderer(): BlockRenderer {
  const render = import('./renderPatches').then(({ createPatchRenderer }) => createPatchRenderer());
  return async (source, base, documentPath, notes) => (await render)({ id: ++nextId, source, base, documentPath, notes });
}

/**
 * How long the worker may sit unused before it is let go. Its heap (the
 * parser, highlight.js's grammars, KaTeX, a rendering's garbage) is a large
 * share of the program's memory; its state goes to the next worker, which
 * then answers with patches as if it had always been there.
 */
export const WORKER_IDLE_MS = 10_000;

type WorkerFactory = () => Worker;
const moduleWorker: WorkerFactory = () =>
  new Worker(new URL('./renderWorker.ts', import.meta.url), { type: 'module', name: 'markdown-render' });

/** Exported for tests, with a fake worker; the page uses `blockRenderer`. */
export function workerRenderer(makeWorker: WorkerFactory = moduleWorker, idleMs = WORKER_IDLE_MS): BlockRenderer | undefined {
  if (typeof Worker === 'undefined' && makeWorker === moduleWorker) return undefined;
  let worker: Worker | undefined;
  try {
    worker = makeWorker();
  } catch {
    return undefined;
  }

  const waiting = new Map<
    number,
    { source: string; documentPath: string | null; notes: VaultNotes; resolve: (response: RenderResponse) => void }
  >();
  let fallback: BlockRenderer | undefined;
  // The listing can hold many thousand paths: the worker keeps the last it
  // was sent, and gets it again only when it changes, never per keystroke.
  let sentNotes: VaultNotes | undefined;
  // The state of a worker let go, for the next one.
  let kept: PatchRendererState | undefined;
  let idleTimer: ReturnType<typeof setTimeout> | undefined;
  // Requests sent since the worker was asked for its state; any makes it stay.
  let sentSinceRelease = 0;
  let releasing = false;

  // A worker that fails to load or dies takes nothing with it: what it still
  // owed, and everything after, is rendered here instead, as whole articles
  // first since this thread never saw the worker's last answer.
  const fail = () => {
    if (fallback) return;
    fallback = syncRenderer();
    clearTimeout(idleTimer);
    worker?.terminate();
    worker = undefined;
    for (const { source, documentPath, notes, resolve } of waiting.values()) {
      void fallback(source, null, documentPath, notes).then(resolve);
    }
    waiting.clear();
  };

  const idle = () => {
    if (!worker || waiting.size > 0) return;
    releasing = true;
    sentSinceRelease = 0;
    worker.postMessage({ release: true } satisfies WorkerRequest);
  };

  const attach = (target: Worker) => {
    target.addEventListener('error', fail);
    target.addEventListener('messageerror', fail);
    target.addEventListener('message', (event: MessageEvent<WorkerAnswer>) => {
      const answer = event.data;
      if ('released' in answer) {
        if (!releasing || sentSinceRelease > 0 || target !== worker) return;
        releasing = false;
        kept = answer.released;
        target.terminate();
        worker = undefined;
        return;
      }
      const entry = waiting.get(answer.id);
      if (!entry) return;
      waiting.delete(answer.id);
      entry.resolve(answer);
      if (waiting.size === 0) idleTimer = setTimeout(idle, idleMs);
    });
  };
  attach(worker);

  return (source, base, documentPath, notes) => {
    if (fallback) return fallback(source, base, documentPath, notes);
    clearTimeout(idleTimer);
    sentSinceRelease++;
    releasing = false;
    if (!worker) {
      try {
        worker = makeWorker();
      } catch {
        fail();
        return fallback!(source, base, documentPath, notes);
      }
      attach(worker);
      if (kept) worker.postMessage({ restore: kept } satisfies WorkerRequest);
      kept = undefined;
    }
    const target = worker;
    return new Promise((resolve) => {
      const id = ++nextId;
      waiting.set(id, { source, documentPath, notes, resolve });
      const changed = notes !== sentNotes;
      sentNotes = notes;
      // 100,000 notes as objects take seconds to copy on the page's thread; packed, a few milliseconds.
      target.postMessage({ id, source, base, documentPath, ...(changed ? { packedNotes: packVaultNotes(notes) } : {}) } satisfies WorkerRequest);
    });
  };
}
