import type { HtmlImage } from 'docx/html';
import { diagramPlaceholders, hasDiagram } from '../render/diagramFence';
import { loadDiagramDrawer } from '../render/diagramDrawing';

/** The export HTML with drawn diagrams standing as images, and those images by the address the HTML gives them. */
export interface DiagramPictures {
  html: string;
  images: Record<string, HtmlImage>;
}

// Word shows an SVG only with a PNG beside it; this many pixels per CSS pixel keeps the PNG sharp in print.
const PNG_SCALE = 2;

/**
 * Draws the diagrams of a light export document for a Word document: each
 * becomes an SVG with a PNG of it, which Word shows where it cannot show SVG.
 * A diagram that cannot be drawn, or whose drawing cannot be turned into a
 * PNG, keeps its source text. Runs in the page (it needs the diagram library
 * and a canvas) and never fails.
 */
export async function diagramPictures(html: string): Promise<DiagramPictures> {
  const images: Record<string, HtmlImage> = {};
  if (!hasDiagram(html)) return { html, images };
  // Labels drawn as HTML inside the SVG would keep it off a canvas.
  const drawer = await loadDiagramDrawer({ theme: 'default', svgLabels: true, idPrefix: 'mdocx' });
  if (!drawer) return { html, images };

  const doc = new DOMParser().parseFromString(html, 'text/html');
  await drawer.draw(diagramPlaceholders(doc), async (placeholder, outcome, index) => {
    const picture = 'svg' in outcome ? await pictureOf(outcome.svg) : undefined;
    if (!picture) return;
    const address = `diagram-${index + 1}.svg`;
    images[address] = { data: new TextEncoder().encode(picture.svg), fallback: picture.png };
    const image = doc.createElement('img');
    image.src = address;
    image.alt = `Diagram ${index + 1}`;
    image.width = picture.width;
    image.height = picture.height;
    placeholder.replaceChildren(image);
  });
  return { html: '<!doctype html>\n' + doc.documentElement.outerHTML, images };
}

interface Picture {
  svg: string;
  png: Uint8Array;
  width: number;
  height: number;
}

async function pictureOf(svg: string): Promise<Picture | undefined> {
  const sized = withPixelSize(svg);
  if (!sized) return undefined;
  try {
    return { ...sized, png: await rasterise(sized.svg, sized.width, sized.height) };
  } catch {
    return undefined;
  }
}

/**
 * The drawing with a width and height of its own: the library sizes it to
 * its container ("100%"), which an image has none of.
 */
function withPixelSize(svg: string): Omit<Picture, 'png'> | undefined {
  const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
  const root = doc.documentElement;
  const box = root.getAttribute('viewBox')?.trim().split(/[\s,]+/).map(Number);
  if (root.localName !== 'svg' || !box || box.length !== 4 || !(box[2] > 0 && box[3] > 0)) return undefined;
  const width = Math.ceil(box[2]);
  const height = Math.ceil(box[3]);
  root.setAttribute('width', String(width));
  root.setAttribute('height', String(height));
  root.style.removeProperty('max-width');
  return { svg: new XMLSerializer().serializeToString(root), width, height };
}

async function rasterise(svg: string, width: number, height: number): Promise<Uint8Array> {
  const image = new Image();
  image.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svg);
  await image.decode();
  const canvas = document.createElement('canvas');
  canvas.width = width * PNG_SCALE;
  canvas.height = height * PNG_SCALE;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('no canvas');
  context.drawImage(image, 0, 0, canvas.width, canvas.height);
  // A drawing the engine deems foreign taints the canvas, and this throws.
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!blob) throw new Error('no PNG');
  return new Uint8Array(await blob.arrayBuffer());
}
