import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadDiagramDrawer, showDiagram, type DiagramPass, type PlaceOutcome } from './diagramDrawing';
import { loadMermaid } from './loadMermaid';
import { drawPreviewDiagrams, type DrawnDiagrams } from './previewDiagrams';

vi.mock('./loadMermaid', () => ({ loadMermaid: vi.fn() }));

/** Just enough of a placeholder element for a pass: its source, its content and whether it is in the page. */
class FakePlaceholder {
  content = 'source';
  isConnected = true;
  constructor(private readonly source: string | null) {}
  getAttribute(name: string) {
    return name === 'data-source' ? this.source : null;
  }
  set innerHTML(svg: string) {
    this.content = svg;
  }
  replaceChildren(pre: { className: string; textContent: string }) {
    this.content = `<pre class="${pre.className}">${pre.textContent}</pre>`;
  }
  readonly ownerDocument = { createElement: () => ({ className: '', textContent: '' }) };
}

function placeholders(...elements: FakePlaceholder[]): HTMLElement[] {
  return elements as unknown as HTMLElement[];
}

/** A mermaid whose renders the test finishes by hand, each remembering the theme in force when it started. */
function fakeMermaid() {
  const renders: { id: string; text: string; theme: unknown; resolve: (svg: string) => void; reject: (e: unknown) => void }[] = [];
  let theme: unknown;
  const mermaid = {
    initialize: vi.fn((config: { theme?: unknown }) => {
      theme = config.theme;
    }),
    render: vi.fn(
      (id: string, text: string) =>
        new Promise<{ svg: string }>((resolve, reject) => {
          renders.push({ id, text, theme, resolve: (svg) => resolve({ svg }), reject });
        }),
    ),
  };
  vi.mocked(loadMermaid).mockResolvedValue(mermaid as never);
  return { mermaid, renders };
}

// The library's scratch elements, which it leaves in the page when a render fails.
const leftovers = new Set<string>();
vi.stubGlobal('document', {
  getElementById: (id: string) => (leftovers.has(id) ? { remove: () => leftovers.delete(id) } : null),
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

async function drawDiagrams(elements: HTMLElement[], pass: DiagramPass, place: PlaceOutcome = showDiagram) {
  const drawer = await loadDiagramDrawer(pass);
  await drawer?.draw(elements, place);
  return drawer !== undefined;
}

afterEach(() => {
  vi.mocked(loadMermaid).mockReset();
  leftovers.clear();
});

describe('loadDiagramDrawer', () => {
  const light: DiagramPass = { theme: 'default', idPrefix: 'm' };

  it('draws one after another, shows a failure as its message and goes on', async () => {
    const { mermaid, renders } = fakeMermaid();
    const broken = new FakePlaceholder(encodeURIComponent('graph TD\n  A-->'));
    const good = new FakePlaceholder(encodeURIComponent('graph TD\n  A-->B'));
    const pass = drawDiagrams(placeholders(broken, good), light);

    await settle();
    expect(mermaid.initialize).toHaveBeenCalledWith({ startOnLoad: false, theme: 'default', securityLevel: 'strict' });
    expect(renders.map((r) => r.text)).toEqual(['graph TD\n  A-->']);
    expect(renders[0].id).toMatch(/^m-\d+-0$/);
    leftovers.add(`d${renders[0].id}`);
    renders[0].reject(new Error('Parse error on line 2: <A-->'));
    await settle();
    expect(broken.content).toBe('<pre class="mermaid-error">Parse error on line 2: <A--></pre>');
    expect(leftovers.size).toBe(0);

    expect(renders[1].id).toMatch(/^m-\d+-1$/);
    renders[1].resolve('<svg>B</svg>');
    expect(await pass).toBe(true);
    expect(good.content).toBe('<svg>B</svg>');
  });

  it('stops a cancelled pass without touching the diagram it was drawing', async () => {
    const { renders } = fakeMermaid();
    const first = new FakePlaceholder('a');
    const second = new FakePlaceholder('b');
    let cancelled = false;
    const pass = drawDiagrams(placeholders(first, second), { ...light, cancelled: () => cancelled });
    await settle();
    cancelled = true;
    renders[0].resolve('<svg>stale</svg>');
    await pass;
    expect(first.content).toBe('source');
    expect(renders).toHaveLength(1);
  });

  it.each([
    ['cannot be loaded', () => vi.mocked(loadMermaid).mockRejectedValue(new Error('chunk failed to load'))],
    [
      'cannot be set up',
      () =>
        vi.mocked(loadMermaid).mockResolvedValue({
          initialize: () => {
            throw new Error('bad config');
          },
        } as never),
    ],
  ])('gives no drawer when the library %s', async (_case, arrange) => {
    arrange();
    const place = vi.fn();
    expect(await drawDiagrams(placeholders(new FakePlaceholder('a')), light, place)).toBe(false);
    expect(place).not.toHaveBeenCalled();
  });

  it('asks for labels as SVG text only when told to', async () => {
    const { mermaid, renders } = fakeMermaid();
    const pass = drawDiagrams(placeholders(new FakePlaceholder('a')), { ...light, svgLabels: true, idPrefix: 'mdocx' });
    await settle();
    expect(mermaid.initialize).toHaveBeenCalledWith({ startOnLoad: false, theme: 'default', securityLevel: 'strict', htmlLabels: false });
    expect(renders[0].id).toMatch(/^mdocx-\d+-0$/);
    renders[0].resolve('<svg/>');
    await pass;
  });

  it('draws two passes at once in turn, each diagram in its own pass’s theme', async () => {
    const { renders } = fakeMermaid();
    const preview = [new FakePlaceholder('p1'), new FakePlaceholder('p2')];
    const exported = new FakePlaceholder('e1');
    const previewPass = drawDiagrams(placeholders(...preview), { theme: 'dark', idPrefix: 'm' });
    await settle();
    const exportPass = drawDiagrams(placeholders(exported), { theme: 'default', idPrefix: 'mexp' });
    await settle();
    // The export waits for the render under way.
    expect(renders.map((r) => r.text)).toEqual(['p1']);
    for (let i = 0; i < 3; i++) {
      await vi.waitFor(() => expect(renders).toHaveLength(i + 1));
      renders[i].resolve(`<svg>${renders[i].text}</svg>`);
    }
    await Promise.all([previewPass, exportPass]);
    expect(Object.fromEntries(renders.map((r) => [r.text, r.theme]))).toEqual({ p1: 'dark', p2: 'dark', e1: 'default' });
    expect([...preview, exported].map((p) => p.content)).toEqual(['<svg>p1</svg>', '<svg>p2</svg>', '<svg>e1</svg>']);
  });
});

describe('drawPreviewDiagrams', () => {
  let drawn: DrawnDiagrams;
  beforeEach(() => {
    drawn = new WeakMap();
  });

  it('does not load the library for a document without diagrams', async () => {
    await drawPreviewDiagrams(placeholders(), true, drawn, () => false);
    expect(loadMermaid).not.toHaveBeenCalled();
  });

  it('redraws only what is not yet drawn in the theme asked for', async () => {
    const { renders } = fakeMermaid();
    const kept = new FakePlaceholder('a');
    const fresh = new FakePlaceholder(null);
    drawn.set(kept as unknown as Element, 'dark');

    const darkPass = drawPreviewDiagrams(placeholders(kept, fresh), true, drawn, () => false);
    await settle();
    expect(renders.map((r) => r.text)).toEqual(['']);
    renders[0].resolve('<svg>fresh</svg>');
    await darkPass;

    const lightPass = drawPreviewDiagrams(placeholders(kept, fresh), false, drawn, () => false);
    for (const i of [1, 2]) {
      await vi.waitFor(() => expect(renders).toHaveLength(i + 1));
      renders[i].resolve(`<svg>light ${i}</svg>`);
    }
    await lightPass;
    expect([kept.content, fresh.content]).toEqual(['<svg>light 1</svg>', '<svg>light 2</svg>']);
    expect(renders.map((r) => r.theme)).toEqual(['dark', 'default', 'default']);
  });
});
