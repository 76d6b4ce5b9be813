import { createWorkerHandler, type WorkerAnswer, type WorkerRequest } from './renderPatches';

// The page's type library is the DOM one; this is all of the worker scope we use.
const scope = self as unknown as {
  onmessage: ((event: MessageEvent<WorkerRequest>) => void) | null;
  postMessage(message: WorkerAnswer): void;
};

// Rendering a large document takes long enough to be felt as typing lag, so
// the preview does it here, off the page's thread, and sends back only what changed.
const handle = createWorkerHandler();
scope.onmessage = (event) => {
  const answer = handle(event.data);
  if (answer) scope.postMessage(answer);
};
