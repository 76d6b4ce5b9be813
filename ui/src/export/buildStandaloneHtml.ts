import { buildExportHtml } from './buildExportHtml';
import { embedLocalPictures } from './localPictures';
import { escapeHtml } from './escapeHtml';
import { diagramPlaceholders, hasDiagram } from '../render/diagramFence';
import { loadDiagramDrawer, showDiagram } from '../render/diagramDrawing';

/**
 * The export document with every diagram drawn as inline SVG and every
 * picture from the disk inside it, so the file needs no script and no other
 * file. Never fails: a library that cannot load leaves diagrams as source
 * text, and a diagram that cannot be drawn carries its error instead.
 */
export async function buildStandaloneHtml(
  source: string,
  title: string,
  theme: string,
  documentPath: string | null = null,
): Promise<string> {
  const html = await embedLocalPictures(buildExportHtml(source, title, theme, documentPath));
  if (!hasDiagram(html)) return html;
  const drawer = await loadDiagramDrawer({ theme: theme === 'dark' ? 'dark' : 'default', idPrefix: 'mexp' });
  if (!drawer) return html;

  // The copy lives in an inert document: attached to the UI page, its style
  // element would restyle the editor's own body while diagrams are drawn and
  // its KaTeX link would be fetched. The library measures text in its own
  // scratch element on the UI page, so nothing here needs to be on screen.
  const container = document.implementation.createHTMLDocument('').createElement('div');
  container.innerHTML = html;
  await drawer.draw(diagramPlaceholders(container), showDiagram);
  return (
    '<!doctype html><html><head><meta charset="utf-8"><title>' +
    escapeHtml(title) +
    '</title></head><body>' +
    container.innerHTML +
    '</body></html>'
  );
}
