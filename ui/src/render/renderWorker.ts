import { createPatchRenderer, type RenderRequest, type RenderResponse } from './renderPatches';

// The page's type library is the DOM one; this is all of the worker scope we use.
const scope = self as unknown as {
  onmessage: ((event: MessageEvent<RenderRequest>) => void) | null;
  postMessage(message: RenderResponse): void;
};

// Rendering a large document takes long enough to be felt as typing lag, so
// the preview does it here, off the page's thread, and sends back only what changed.
const render = createPatchRenderer();
scope.onmessage = (event) => {
  scope.postMessage(render(event.data));
};
