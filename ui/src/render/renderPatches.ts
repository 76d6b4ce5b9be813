import { buildNoteIndex, emptyNoteIndex, packVaultNotes, unpackVaultNotes, type PackedVaultNotes, type VaultNotes } from '../base/noteIndex';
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
 * What a patch renderer remembers between requests: its last answer's blocks
 * and the notes it was last sent. Another renderer given it goes on from
 * there, so the worker that holds it can be let go while nothing renders.
 */
export interface PatchRendererState {
  lastId: number | null;
  lastKeys: string[];
  notes?: VaultNotes;
}

export interface PatchRenderer {
  (request: RenderRequest): RenderResponse;
  state(): PatchRendererState;
}

/**
 * Renders requests into patches against the previous answer. It remembers
 * only its last answer: a request based on anything else gets a whole article.
 * Started from `from`, it takes up another renderer's state.
 */
export function createPatchRenderer(from?: PatchRendererState): PatchRenderer {
  let lastId: number | null = from?.lastId ?? null;
  let lastKeys: string[] = from?.lastKeys ?? [];
  const renderBlocks = createBlocksRenderer();
  let lastNotes: VaultNotes | undefined = from?.notes;
  let noteIndex = lastNotes ? buildNoteIndex(lastNotes.root, lastNotes.files) : emptyNoteIndex;
  const render = ({ id, source, documentPath, base, notes }: RenderRequest): RenderResponse => {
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
  return Object.assign(render, { state: (): PatchRendererState => ({ lastId, lastKeys, notes: lastNotes }) });
}

/** A render request as it travels to the worker: the notes packed (see `packVaultNotes`). */
export type WireRenderRequest = Omit<RenderRequest, 'notes'> & { packedNotes?: PackedVaultNotes };

/** A renderer's state as it travels between workers, its notes packed likewise. */
export type WireRendererState = Omit<PatchRendererState, 'notes'> & { packedNotes?: PackedVaultNotes };

/** Page to worker: a render, or the worker's state asked for (`release`), or handed to a new worker (`restore`). */
export type WorkerRequest = WireRenderRequest | { release: true } | { restore: WireRendererState };

/** Worker to page: a rendering, or its state as asked for by `release`. */
export type WorkerAnswer = RenderResponse | { released: WireRendererState };

/** The worker's side of the exchange: answers each request, nothing for a `restore`. */
export function createWorkerHandler(): (request: WorkerRequest) => WorkerAnswer | undefined {
  let render = createPatchRenderer();
  return (request) => {
    if ('release' in request) {
      const { notes, ...rest } = render.state();
      return { released: { ...rest, ...(notes ? { packedNotes: packVaultNotes(notes) } : {}) } };
    }
    if ('restore' in request) {
      const { packedNotes, ...rest } = request.restore;
      render = createPatchRenderer({ ...rest, ...(packedNotes ? { notes: unpackVaultNotes(packedNotes) } : {}) });
      return undefined;
    }
    const { packedNotes, ...rest } = request;
    return render(packedNotes ? { ...rest, notes: unpackVaultNotes(packedNotes) } : rest);
  };
}
