import { markdownParser } from './markdownParser';

/**
 * The heading a link's `#fragment` names in `source`: its line (0-based) and
 * the id the preview gives it. The id matches raw or percent-decoded, and so
 * does a fragment written as the heading's text.
 */
export function findHeading(source: string, fragment: string): { line: number; id: string } | undefined {
  const wanted = comparable(fragment);
  if (wanted === '') return undefined;
  for (const token of markdownParser.parse(source, {})) {
    if (token.type !== 'heading_open' || !token.map) continue;
    const id = token.attrGet('id') ?? '';
    if (comparable(id) === wanted) return { line: token.map[0], id };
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
