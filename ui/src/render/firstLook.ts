/** Below this size a document's whole rendering comes soon enough to wait for. */
export const FIRST_LOOK_ABOVE = 64_000;
/** About this much of a long document's start is rendered first, a screen or two of blocks. */
const FIRST_LOOK_SIZE = 16_000;

/**
 * The start of a long document, cut at a blank line, to render before the
 * whole: a newly shown long document then fills the view in the time its
 * first blocks take rather than the whole document's. Its last block may end
 * early (a code block cut in two, say) until the whole rendering replaces it.
 * Undefined for a document short enough to render whole at once.
 */
export function firstLook(source: string): string | undefined {
  if (source.length <= FIRST_LOOK_ABOVE) return undefined;
  const blank = source.indexOf('\n\n', FIRST_LOOK_SIZE);
  const end = blank >= 0 && blank < FIRST_LOOK_ABOVE ? blank + 1 : source.indexOf('\n', FIRST_LOOK_SIZE) + 1;
  return end > 0 ? source.slice(0, end) : source.slice(0, FIRST_LOOK_SIZE);
}
