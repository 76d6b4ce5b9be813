import type { Mermaid } from 'mermaid';
import { loadMermaid } from './loadMermaid';

/** A drawing's SVG markup, or the library's message when it could not draw. */
export type DiagramOutcome = { svg: string } | { error: string };

/** How one pass draws: for the preview, or for one export. */
export interface DiagramPass {
  theme: 'dark' | 'default';
  /** Labels as SVG text instead of HTML, for a drawing that must go onto a canvas. */
  svgLabels?: boolean;
  /** Starts every render id of the pass; the time and the placeholder's position follow. */
  idPrefix: string;
  /** Checked before each diagram and after each render; true ends the pass where it is. */
  cancelled?: () => boolean;
  /** Whether a placeholder still needs drawing, asked as the pass reaches it. */
  wanted?: (placeholder: HTMLElement) => boolean;
}

type DiagramConfig = Parameters<Mermaid['initialize']>[0];

// The library has one configuration and one scratch area for the whole page,
// and the preview and an export may draw at the same time: every render
// waits for the one before it, and a pass sets its own configuration again
// when another pass has set a different one in between.
let queue: Promise<unknown> = Promise.resolve();
let configInForce: DiagramConfig | undefined;

function inTurn<T>(job: () => Promise<T>): Promise<T> {
  const turn = queue.then(job);
  queue = turn.catch(() => undefined);
  return turn;
}

/** Puts one outcome into the document; the next render waits for it. */
export type PlaceOutcome = (placeholder: HTMLElement, outcome: DiagramOutcome, index: number) => void | Promise<void>;

/** The diagram library, set up for one pass. */
export interface DiagramDrawer {
  /**
   * Draws the placeholders one after another, handing each outcome to
   * `place` (and awaiting it) before the next render starts.
   */
  draw(placeholders: readonly HTMLElement[], place: PlaceOutcome): Promise<void>;
}

/**
 * Loads the diagram library (the first time only) and sets it up for a pass;
 * undefined when it cannot be loaded or set up. Callers look for a diagram
 * first, so that documents without one never load the library.
 */
export async function loadDiagramDrawer(pass: DiagramPass): Promise<DiagramDrawer | undefined> {
  let mermaid: Mermaid;
  try {
    mermaid = await loadMermaid();
  } catch {
    return undefined;
  }
  const config: DiagramConfig = {
    startOnLoad: false,
    theme: pass.theme,
    securityLevel: 'strict',
    ...(pass.svgLabels ? { htmlLabels: false } : {}),
  };
  const setUp = () => {
    configInForce = undefined;
    mermaid.initialize(config);
    configInForce = config;
  };
  // Every pass sets the library up, even when nothing has changed it since.
  try {
    await inTurn(async () => setUp());
  } catch {
    return undefined;
  }

  const wanted = pass.wanted ?? (() => true);
  const cancelled = pass.cancelled ?? (() => false);
  const render = (placeholder: HTMLElement, id: string) =>
    inTurn(async (): Promise<DiagramOutcome | undefined> => {
      if (cancelled()) return undefined;
      // Another pass set its own configuration while this one waited.
      if (configInForce !== config) setUp();
      try {
        return { svg: (await mermaid.render(id, diagramSource(placeholder))).svg };
      } catch (failure) {
        // On a syntax error the library throws before removing its scratch
        // element, which would otherwise linger at the bottom of the page.
        document.getElementById(`d${id}`)?.remove();
        return { error: errorMessage(failure) };
      }
    }).catch(() => undefined);

  return {
    async draw(placeholders, place) {
      for (const [index, placeholder] of placeholders.entries()) {
        if (cancelled()) return;
        if (!wanted(placeholder)) continue;
        const outcome = await render(placeholder, `${pass.idPrefix}-${Date.now()}-${index}`);
        if (!outcome || cancelled()) return;
        await place(placeholder, outcome, index);
      }
    },
  };
}

/** Shows an outcome in its placeholder: the drawing, or the message as a "mermaid-error" block. */
export function showDiagram(placeholder: HTMLElement, outcome: DiagramOutcome): void {
  if ('svg' in outcome) {
    placeholder.innerHTML = outcome.svg;
    return;
  }
  const pre = placeholder.ownerDocument.createElement('pre');
  pre.className = 'mermaid-error';
  pre.textContent = outcome.error;
  placeholder.replaceChildren(pre);
}

function diagramSource(placeholder: Element): string {
  const encoded = placeholder.getAttribute('data-source') ?? '';
  try {
    return decodeURIComponent(encoded);
  } catch {
    return encoded;
  }
}

function errorMessage(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  if (typeof failure === 'object' && failure !== null && 'message' in failure) return String(failure.message);
  return String(failure);
}
