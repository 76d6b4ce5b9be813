import { buildNoteIndex, emptyNoteIndex, type VaultNotes } from '../base/noteIndex';
import { describePatch, type BlockPatch } from './blockPatch';
import { createBlocksRenderer } from './renderBlocks';

export interface RenderRequest {
  id: number;
  source: string;
  /** The document's file, against whose folder relative pictures resolve; null while untitled. */
  documentPath: string | null;
  /** The rendering the pane shows now, or null when it shows none of ours. */
  base: number | null;
  /** The vault's notes, for wiki links; sent only when they changed since the last request. */
  notes?: VaultNotes;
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
  let lastNotes: VaultNotes | undefined;
  let noteIndex = emptyNoteIndex;
  return ({ id, source, documentPath, base, notes }) => {
    if (notes !== undefined && notes !== lastNotes) {
      lastNotes = notes;
      noteIndex = buildNoteIndex(notes.root, notes.files);
    }
    const keys = renderBlocks(source, documentPath, noteIndex);
    const patch = describePatch(base !== null && base === lastId ? base : null, lastKeys, keys);
    lastId = id;
    lastKeys = keys;
    return { id, patch };
  };
}
