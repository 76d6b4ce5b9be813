import { renderBlocks } from './renderBlocks';
import type { RenderRequest, RenderResponse } from './renderWorker';

/** Renders a document into its top-level blocks, possibly off the page's thread. */
export type BlockRenderer = (source: string) => Promise<string[]>;

let shared: BlockRenderer | undefined;

/**
 * The renderer every preview shares: one worker for the page's life, or
 * rendering on the page's own thread where a worker cannot be had.
 */
export function blockRenderer(): BlockRenderer {
  return (shared ??= workerRenderer() ?? syncRenderer);
}

const syncRenderer: BlockRenderer = (source) => Promise.resolve(renderBlocks(source));

function workerRenderer(): BlockRenderer | undefined {
  let worker: Worker;
  try {
    if (typeof Worker === 'undefined') return undefined;
    worker = new Worker(new URL('./renderWorker.ts', import.meta.url), { type: 'module', name: 'markdown-render' });
  } catch {
    return undefined;
  }

  const waiting = new Map<number, { source: string; resolve: (blocks: string[]) => void }>();
  let nextId = 0;
  let broken = false;

  // A worker that fails to load or dies takes nothing with it: what it still
  // owed, and everything after, is rendered here instead.
  const fail = () => {
    if (broken) return;
    broken = true;
    worker.terminate();
    for (const { source, resolve } of waiting.values()) resolve(renderBlocks(source));
    waiting.clear();
  };
  worker.addEventListener('error', fail);
  worker.addEventListener('messageerror', fail);
  worker.addEventListener('message', (event: MessageEvent<RenderResponse>) => {
    const entry = waiting.get(event.data.id);
    if (!entry) return;
    waiting.delete(event.data.id);
    entry.resolve(event.data.blocks);
  });

  return (source) => {
    if (broken) return syncRenderer(source);
    return new Promise((resolve) => {
      const id = ++nextId;
      waiting.set(id, { source, resolve });
      const request: RenderRequest = { id, source };
      worker.postMessage(request);
    });
  };
}
