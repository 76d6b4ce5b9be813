import { loadMermaid } from './loadMermaid';

/** Which mermaid theme each placeholder was last drawn in; replaced placeholders are new elements. */
export type DrawnDiagrams = WeakMap<Element, string>;

// Passes may overlap when a newer one starts while an older one awaits the
// library; this chain keeps their renders strictly one after another.
let lastRender: Promise<unknown> = Promise.resolve();

/**
 * Draws the placeholders (all of the pane's, in document order) that are not
 * yet drawn in the current theme, one after another. Stops at the first check after `cancelled()`
 * turns true, leaving everything it has not reached untouched.
 */
export async function drawDiagrams(
  placeholders: readonly HTMLElement[],
  dark: boolean,
  drawn: DrawnDiagrams,
  cancelled: () => boolean,
): Promise<void> {
  const theme = dark ? 'dark' : 'default';
  if (!placeholders.some((el) => drawn.get(el) !== theme)) return;

  let mermaid;
  try {
    mermaid = await loadMermaid();
    await lastRender;
    if (cancelled()) return;
    mermaid.initialize({ startOnLoad: false, theme, securityLevel: 'strict' });
  } catch {
    // Without the library every diagram keeps showing its source.
    return;
  }

  for (const [i, element] of placeholders.entries()) {
    if (cancelled()) return;
    if (drawn.get(element) === theme || !element.isConnected) continue;
    const id = `m-${Date.now()}-${i}`;
    const rendering = mermaid.render(id, diagramSource(element));
    lastRender = rendering.catch(() => undefined);
    let svg: string | undefined;
    let failure = '';
    try {
      svg = (await rendering).svg;
    } catch (e) {
      failure = errorMessage(e);
      // mermaid leaves its error drawing behind in the page's body when it fails to parse.
      element.ownerDocument.getElementById(`d${id}`)?.remove();
    }
    if (cancelled()) return;
    if (svg !== undefined) {
      element.innerHTML = svg;
    } else {
      const pre = element.ownerDocument.createElement('pre');
      pre.className = 'mermaid-error';
      pre.textContent = failure;
      element.replaceChildren(pre);
    }
    drawn.set(element, theme);
  }
}

function diagramSource(element: Element): string {
  const encoded = element.getAttribute('data-source') ?? '';
  try {
    return decodeURIComponent(encoded);
  } catch {
    return encoded;
  }
}

function errorMessage(e: unknown): string {
  if (e instanceof Error) return e.message;
  if (typeof e === 'object' && e !== null && 'message' in e) return String((e as { message: unknown }).message);
  return String(e);
}
