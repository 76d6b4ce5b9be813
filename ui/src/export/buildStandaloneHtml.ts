import type { Mermaid } from 'mermaid';
import { errorText } from '../host/transport';
import { buildExportHtml } from './buildExportHtml';
import { escapeHtml } from './escapeHtml';
import { loadMermaid } from '../render/loadMermaid';

const diagramMarker = 'class="mermaid-graph"';

/**
 * The export document with every diagram drawn as inline SVG, so the file
 * needs no script. Never fails: a library that cannot load leaves diagrams as
 * source text, and a diagram that cannot be drawn carries its error instead.
 */
export async function buildStandaloneHtml(source: string, title: string, theme: string): Promise<string> {
  const html = buildExportHtml(source, title, theme);
  // The renderer escapes quotes in text, so only a real placeholder matches.
  if (!html.includes(diagramMarker)) return html;

  let mermaid: Mermaid;
  try {
    mermaid = await loadMermaid();
    mermaid.initialize({
      startOnLoad: false,
      theme: theme === 'dark' ? 'dark' : 'default',
      securityLevel: 'strict',
    });
  } catch {
    return html;
  }

  // The copy lives in an inert document: attached to the UI page, its style
  // element would restyle the editor's own body while diagrams are drawn and
  // its KaTeX link would be fetched. The library measures text in its own
  // scratch element on the UI page, so nothing here needs to be on screen.
  const container = document.implementation.createHTMLDocument('').createElement('div');
  container.innerHTML = html;
  const placeholders = Array.from(container.querySelectorAll<HTMLElement>('.mermaid-graph'));
  for (const [index, placeholder] of placeholders.entries()) {
    await drawDiagram(mermaid, placeholder, `mexp-${Date.now()}-${index}`);
  }
  return (
    '<!doctype html><html><head><meta charset="utf-8"><title>' +
    escapeHtml(title) +
    '</title></head><body>' +
    container.innerHTML +
    '</body></html>'
  );
}

async function drawDiagram(mermaid: Mermaid, placeholder: HTMLElement, id: string): Promise<void> {
  try {
    const diagram = decodeURIComponent(placeholder.getAttribute('data-source') ?? '');
    const { svg } = await mermaid.render(id, diagram);
    placeholder.innerHTML = svg;
  } catch (failure) {
    placeholder.innerHTML = `<pre class="mermaid-error">${escapeHtml(errorText(failure))}</pre>`;
    // On a syntax error the library throws before removing its scratch
    // element, which would otherwise linger at the bottom of the UI page.
    document.getElementById('d' + id)?.remove();
  }
}
