import { unpackVaultNotes, type PackedVaultNotes } from '../base/noteIndex';
import { createPatchRenderer, type RenderRequest, type RenderResponse } from './renderPatches';

/** A request as posted here: the notes packed (blockRenderer.ts). */
export type WorkerRequest = Omit<RenderRequest, 'notes'> & { packedNotes?: PackedVaultNotes };

// The page's type library is the DOM one; this is all of the worker scope we use.
const scope = self as unknown as {
  onmessage: ((event: MessageEvent<WorkerRequest>) => void) | null;
  postMessage(message: RenderResponse): void;
};

// Rendering a large document takes long enough to be felt as typing lag, so
// the preview does it here, off the page's thread, and sends back only what changed.
const render = createPatchRenderer();
scope.onmessage = (event) => {
  const { packedNotes, ...request } = event.data;
  scope.postMessage(render(packedNotes ? { ...request, notes: unpackVaultNotes(packedNotes) } : request));
};
