/** Picture types a paste may carry, by the extension its file gets. */
const pastedExtensions: Readonly<Record<string, string>> = {
  'image/png': 'png',
  'image/jpeg': 'jpg',
  'image/gif': 'gif',
  'image/webp': 'webp',
  'image/bmp': 'bmp',
  'image/avif': 'avif',
};

const two = (n: number) => String(n).padStart(2, '0');

/** `image-YYYYMMDD-HHMMSS.png` in local time; the extension follows the pasted type, PNG when unknown. */
export function pastedImageName(at: Date, type = 'image/png'): string {
  const day = `${at.getFullYear()}${two(at.getMonth() + 1)}${two(at.getDate())}`;
  const time = `${two(at.getHours())}${two(at.getMinutes())}${two(at.getSeconds())}`;
  return `image-${day}-${time}.${pastedExtensions[type] ?? 'png'}`;
}

// Characters that would end or bend a link's address (spaces, brackets, the
// backslash escape) or that the preview would decode as an escape ("%").
// Anything else, non-ASCII letters included, stays readable as written.
const unsafeInAddress = /[\s%()<>\\]/gu;

/** A relative path written as a Markdown link address: the characters above percent-encoded. */
export function addressOfPath(path: string): string {
  return path.replace(unsafeInAddress, (c) =>
    Array.from(new TextEncoder().encode(c), (byte) => `%${byte.toString(16).toUpperCase().padStart(2, '0')}`).join(''),
  );
}

/** The path of a picture saved as `name` in the image folder, as the document refers to it. */
export function imagePath(folder: string, name: string): string {
  const trimmed = folder.replace(/\/+$/, '');
  if (trimmed === '' || trimmed === '.') return name;
  return `${trimmed}/${name}`;
}

/** `![](assets/name.png)`: the text put in for one saved picture. */
export function imageMarkdown(folder: string, name: string): string {
  return `![](${addressOfPath(imagePath(folder, name))})`;
}

/**
 * The local paths a `text/uri-list` names, in its order: only `file:`
 * addresses on this machine, percent-decoded; comment lines and anything
 * else are left out.
 */
export function droppedPaths(uriList: string): string[] {
  const paths: string[] = [];
  for (const line of uriList.split(/\r?\n/)) {
    const address = line.trim();
    if (address === '' || address.startsWith('#')) continue;
    let url: URL;
    try {
      url = new URL(address);
    } catch {
      continue;
    }
    if (url.protocol !== 'file:' || (url.hostname !== '' && url.hostname !== 'localhost')) continue;
    try {
      paths.push(decodeURIComponent(url.pathname));
    } catch {
      // A stray "%" that encodes nothing: not an address the file manager wrote.
    }
  }
  return paths;
}

const markdownName = /\.(md|markdown|mdown|mkd|mkdn)$/i;

/** Whether a dropped file opens as a document (in a tab) rather than being taken as a picture. */
export function isMarkdownName(name: string): boolean {
  return markdownName.test(name);
}

/** The file name a path ends with. */
export function baseName(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}
