import { isExternalLink } from '../host/hostClient';

export type LinkAction =
  | { kind: 'external'; url: string }
  | { kind: 'anchor'; id: string }
  /** Anything else would navigate the page itself away and lose the workspace. */
  | { kind: 'ignore' };

/** What a click on a preview link with this `href` (as written) does. */
export function linkAction(href: string): LinkAction {
  if (isExternalLink(href)) return { kind: 'external', url: href };
  if (href.startsWith('#')) return { kind: 'anchor', id: href.slice(1) };
  return { kind: 'ignore' };
}

/**
 * The element an in-page link points at, inside `root`. Heading ids are
 * percent-encoded slugs, and engines differ in whether they match a fragment
 * raw or decoded, so both are tried.
 */
export function anchorTarget(root: ParentNode, id: string): Element | null {
  if (id === '') return null;
  const byId = (value: string) => root.querySelector(`[id="${CSS.escape(value)}"]`);
  const raw = byId(id);
  if (raw) return raw;
  try {
    const decoded = decodeURIComponent(id);
    return decoded === id ? null : byId(decoded);
  } catch {
    return null;
  }
}
