import { describePatch, type BlockPatch } from './blockPatch';
import { createBlocksRenderer } from './renderBlocks';

export interface RenderRequest {
  id: number;
  source: string;
  /** The rendering the pane shows now, or null when it shows none of ours. */
  base: number | null;
}

export interface RenderResponse {
  id: number;
  patch: BlockPatch;
}

/**
 * Renders requests into patches against the previous answer. It remembers
 * only its last answer: a request based on anything else gets a whole article.
 */
export function createPatchRenderer(): (request: RenderRequest) => RenderResponse {
  let lastId: number | null = null;
  let lastKeys: string[] = [];
  const renderBlocks = createBlocksRenderer();
  return ({ id, source, base }) => {
    const keys = renderBlocks(source);
    const patch = describePatch(base !== null && base === lastId ? base : null, lastKeys, keys);
    lastId = id;
    lastKeys = keys;
    return { id, patch };
  };
}
