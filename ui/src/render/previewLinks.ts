import { isExternalLink } from '../host/hostClient';
import { localTarget } from './localFiles';

export type LinkAction =
  | { kind: 'external'; url: string }
  | { kind: 'anchor'; id: string }
  /** A file on disk: its absolute path, and the decoded `#fragment` (maybe empty). */
  | { kind: 'local'; path: string; fragment: string }
  /** Anything else would navigate the page itself away and lose the workspace. */
  | { kind: 'ignore' };

/**
 * What a click on a preview link with this `href` (as written) does, in the
 * document saved at `documentPath` (null while untitled: a relative link then
 * leads nowhere).
 */
export function linkAction(href: string, documentPath: string | null = null): LinkAction {
  if (isExternalLink(href)) return { kind: 'external', url: href };
  if (href.startsWith('#')) return { kind: 'anchor', id: href.slice(1) };
  const target = localTarget(href, documentPath);
  if (target.kind === 'local') return { kind: 'local', path: target.path, fragment: target.fragment };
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
