/**
 * Which pictures a kind of export can hold: all of them for HTML and PDF;
 * a Word document only raster ones.
 */
export type PictureTypes = 'any' | 'raster';

const RASTER = /^image\/(png|jpeg|gif|bmp)$/;

/**
 * The export document `html` with every picture from the disk (the preview's
 * `img[data-local-path]`) carried inside it as a data URL, read through the
 * host's picture route, so the file shows them wherever it is opened. A
 * picture that cannot be read (missing, no picture) points at its file in HTML
 * and PDF, and becomes its alt text where only raster pictures go. Runs in the
 * page; never fails.
 */
export async function embedLocalPictures(html: string, types: PictureTypes = 'any'): Promise<string> {
  if (!html.includes('data-local-path')) return html;
  const doc = new DOMParser().parseFromString(html, 'text/html');
  const images = [...doc.querySelectorAll<HTMLImageElement>('img[data-local-path]')];
  // Several mentions of one file are read once.
  const reads = new Map<string, Promise<string | undefined>>();
  await Promise.all(
    images.map(async (image) => {
      const path = image.dataset.localPath!;
      const address = image.getAttribute('src') ?? '';
      if (!reads.has(address)) reads.set(address, dataUrl(address, types));
      const data = await reads.get(address);
      image.removeAttribute('data-local-path');
      // A print or a saved file has no scrolling to wait for.
      image.removeAttribute('loading');
      if (data !== undefined) image.setAttribute('src', data);
      else if (types === 'any') image.setAttribute('src', 'file://' + encodeURI(path));
      else image.replaceWith(doc.createTextNode(image.alt));
    }),
  );
  return '<!doctype html>\n' + doc.documentElement.outerHTML;
}

async function dataUrl(address: string, types: PictureTypes): Promise<string | undefined> {
  try {
    const response = await fetch(address);
    if (!response.ok) return undefined;
    const type = (response.headers.get('content-type') ?? '').split(';')[0].trim();
    if (!type.startsWith('image/') || (types === 'raster' && !RASTER.test(type))) return undefined;
    return `data:${type};base64,${base64(new Uint8Array(await response.arrayBuffer()))}`;
  } catch {
    return undefined;
  }
}

function base64(bytes: Uint8Array): string {
  // In slices: one call with every byte as an argument overflows the stack.
  const SLICE = 0x8000;
  let text = '';
  for (let i = 0; i < bytes.length; i += SLICE) text += String.fromCharCode(...bytes.subarray(i, i + SLICE));
  return btoa(text);
}
