import { markdownParser } from './markdownParser';

/**
 * The line (0-based) of the heading a link's `#fragment` names in `source`:
 * the heading whose id the preview gives matches, raw or percent-decoded, and
 * so does a fragment written as the heading's text.
 */
export function headingLine(source: string, fragment: string): number | undefined {
  const wanted = comparable(fragment);
  if (wanted === '') return undefined;
  for (const token of markdownParser.parse(source, {})) {
    if (token.type !== 'heading_open' || !token.map) continue;
    if (comparable(token.attrGet('id') ?? '') === wanted) return token.map[0];
  }
  return undefined;
}

function comparable(id: string): string {
  let text = id;
  try {
    text = decodeURIComponent(id);
  } catch {
    // Written unencoded: compared as it stands.
  }
  return text.trim().toLowerCase().replace(/\s+/g, '-');
}
