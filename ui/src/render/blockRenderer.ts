import { packVaultNotes, type VaultNotes } from '../base/noteIndex';
import type { RenderResponse } from './renderPatches';
import type { WorkerRequest } from './renderWorker';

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

function workerRenderer(): BlockRenderer | undefined {
  let worker: Worker;
  try {
    if (typeof Worker === 'undefined') return undefined;
    worker = new Worker(new URL('./renderWorker.ts', import.meta.url), { type: 'module', name: 'markdown-render' });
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

  // A worker that fails to load or dies takes nothing with it: what it still
  // owed, and everything after, is rendered here instead, as whole articles
  // first since this thread never saw the worker's last answer.
  const fail = () => {
    if (fallback) return;
    fallback = syncRenderer();
    worker.terminate();
    for (const { source, documentPath, notes, resolve } of waiting.values()) {
      void fallback(source, null, documentPath, notes).then(resolve);
    }
    waiting.clear();
  };
  worker.addEventListener('error', fail);
  worker.addEventListener('messageerror', fail);
  worker.addEventListener('message', (event: MessageEvent<RenderResponse>) => {
    const entry = waiting.get(event.data.id);
    if (!entry) return;
    waiting.delete(event.data.id);
    entry.resolve(event.data);
  });

  return (source, base, documentPath, notes) => {
    if (fallback) return fallback(source, base, documentPath, notes);
    return new Promise((resolve) => {
      const id = ++nextId;
      waiting.set(id, { source, documentPath, notes, resolve });
      const changed = notes !== sentNotes;
      sentNotes = notes;
      const request: WorkerRequest = { id, source, base, documentPath, ...(changed ? { packedNotes: packVaultNotes(notes) } : {}) };
      worker.postMessage(request);
    });
  };
}
