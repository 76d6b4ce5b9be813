import { renderBlocks } from './renderBlocks';

export interface RenderRequest {
  id: number;
  source: string;
}

export interface RenderResponse {
  id: number;
  blocks: string[];
}

// The page's type library is the DOM one; this is all of the worker scope we use.
const scope = self as unknown as {
  onmessage: ((event: MessageEvent<RenderRequest>) => void) | null;
  postMessage(message: RenderResponse): void;
};

// Rendering a large document takes long enough to be felt as typing lag, so
// the preview does it here, off the page's thread.
scope.onmessage = (event) => {
  const { id, source } = event.data;
  scope.postMessage({ id, blocks: renderBlocks(source) });
};
