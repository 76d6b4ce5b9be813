import type MarkdownIt from 'markdown-it';

/** Where the host serves pictures from the user's disk, on the page's own origin (pictures only). */
export const LOCAL_IMAGE_ROUTE = '/local-image';

/** The title of a relative picture in a document that has no folder yet. */
export const UNSAVED_IMAGE_TITLE = 'Save the document to show local images';

/** The text shown for a local file (picture or link target) that is not there. */
export function notFoundText(path: string): string {
  return `Not found: ${path}`;
}

export type LocalTarget =
  /** A web, mail or data address, an in-page anchor: not the disk's. */
  | { kind: 'remote' }
  /** A relative address in a document that has no folder to resolve it against. */
  | { kind: 'unsaved' }
  | { kind: 'local'; path: string; fragment: string };

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

/**
 * What an address written in a document names on disk: a `file:` URL, an
 * absolute path, or a path relative to the folder of `documentPath` (`..`
 * allowed); percent-encoding is decoded, and a `#fragment` kept apart.
 */
export function localTarget(address: string, documentPath: string | null | undefined): LocalTarget {
  const trimmed = address.trim();
  if (trimmed === '' || trimmed.startsWith('#') || trimmed.startsWith('//')) return { kind: 'remote' };
  let rest = trimmed;
  if (SCHEME.test(rest)) {
    if (!/^file:/i.test(rest)) return { kind: 'remote' };
    // file:///path and file://localhost/path; another host is not this disk.
    rest = rest.slice(5);
    if (rest.startsWith('//')) {
      const slash = rest.indexOf('/', 2);
      const host = rest.slice(2, slash < 0 ? undefined : slash);
      if (host !== '' && host.toLowerCase() !== 'localhost') return { kind: 'remote' };
      rest = slash < 0 ? '/' : rest.slice(slash);
    }
  }
  const hash = rest.indexOf('#');
  const fragment = hash < 0 ? '' : decode(rest.slice(hash + 1));
  let written = hash < 0 ? rest : rest.slice(0, hash);
  const query = written.indexOf('?');
  if (query >= 0) written = written.slice(0, query);
  const path = decode(written);
  if (path.startsWith('/')) return { kind: 'local', path: normalise(path), fragment };
  if (!documentPath) return { kind: 'unsaved' };
  const folder = documentPath.slice(0, documentPath.lastIndexOf('/') + 1) || '/';
  return { kind: 'local', path: normalise(folder + path), fragment };
}

/** The address the page loads the picture at `path` from. */
export function localImageUrl(path: string): string {
  // Absolute, so that it also loads in the print frame, whose blob address is no base for a relative one.
  const origin = typeof location === 'undefined' || !location.origin || location.origin === 'null' ? '' : location.origin;
  return `${origin}${LOCAL_IMAGE_ROUTE}?path=${encodeURIComponent(path)}`;
}

function decode(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/** Resolves "." and ".." segments of an absolute path; ".." never climbs above the root. */
function normalise(path: string): string {
  const parts: string[] = [];
  for (const part of path.split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') parts.pop();
    else parts.push(part);
  }
  return '/' + parts.join('/');
}

// markdown-it's own check, less its refusal of file: (local pictures and links).
const BAD_PROTOCOL = /^(vbscript|javascript|data):/;
const GOOD_DATA = /^data:image\/(gif|png|jpeg|webp);/;

/**
 * Pictures from the user's disk: a local `src` becomes the host's picture
 * route (the resolved path kept in `data-local-path` for the "Not found"
 * title), and a relative one in an untitled document says why it is missing.
 * Every picture loads lazily and decodes off the page's thread, so hundreds of
 * them cost nothing until scrolled to. The render's `env.documentPath` is the
 * document's file, absent while untitled.
 */
export function localFiles(md: MarkdownIt): void {
  md.validateLink = (url) => {
    const text = url.trim().toLowerCase();
    return BAD_PROTOCOL.test(text) ? GOOD_DATA.test(text) : true;
  };
  const image = md.renderer.rules.image!;
  md.renderer.rules.image = (tokens, idx, options, env: { documentPath?: string | null }, self) => {
    const token = tokens[idx];
    const target = localTarget(token.attrGet('src') ?? '', env?.documentPath);
    if (target.kind === 'local') {
      token.attrSet('src', localImageUrl(target.path));
      token.attrSet('data-local-path', target.path);
    } else if (target.kind === 'unsaved') {
      token.attrSet('src', '');
      token.attrSet('title', UNSAVED_IMAGE_TITLE);
    }
    token.attrSet('loading', 'lazy');
    token.attrSet('decoding', 'async');
    return image(tokens, idx, options, env, self);
  };
}
