import { loadDiagramDrawer, showDiagram } from './diagramDrawing';

/** Which mermaid theme each placeholder was last drawn in; replaced placeholders are new elements. */
export type DrawnDiagrams = WeakMap<Element, string>;

/**
 * Draws the preview's placeholders (all of the pane's, in document order)
 * that are not yet drawn in the current theme, one after another. Stops at
 * the first check after `cancelled()` turns true, leaving everything it has
 * not reached untouched; without the library every diagram keeps showing
 * its source.
 */
export async function drawPreviewDiagrams(
  placeholders: readonly HTMLElement[],
  dark: boolean,
  drawn: DrawnDiagrams,
  cancelled: () => boolean,
): Promise<void> {
  const theme = dark ? 'dark' : 'default';
  const wanted = (placeholder: HTMLElement) => drawn.get(placeholder) !== theme && placeholder.isConnected;
  if (!placeholders.some(wanted)) return;
  const drawer = await loadDiagramDrawer({ theme, idPrefix: 'm', cancelled, wanted });
  await drawer?.draw(placeholders, (placeholder, outcome) => {
    showDiagram(placeholder, outcome);
    drawn.set(placeholder, theme);
  });
}
