import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { drawDiagrams, type DrawnDiagrams } from './drawDiagrams';
import { loadMermaid } from './loadMermaid';

vi.mock('./loadMermaid', () => ({ loadMermaid: vi.fn() }));

/** Just enough of a placeholder element for the pass: its source, its content and whether it is in the page. */
class FakePlaceholder {
  content = 'source';
  isConnected = true;
  leftovers = new Set<string>();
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
  readonly ownerDocument = {
    createElement: () => ({ className: '', textContent: '' }),
    getElementById: (id: string) => (this.leftovers.has(id) ? { remove: () => this.leftovers.delete(id) } : null),
  };
}

function placeholders(...elements: FakePlaceholder[]): HTMLElement[] {
  return elements as unknown as HTMLElement[];
}

/** A mermaid whose renders the test finishes by hand. */
function fakeMermaid() {
  const renders: { id: string; text: string; resolve: (svg: string) => void; reject: (e: unknown) => void }[] = [];
  const mermaid = {
    initialize: vi.fn(),
    render: vi.fn(
      (id: string, text: string) =>
        new Promise<{ svg: string }>((resolve, reject) => {
          renders.push({ id, text, resolve: (svg) => resolve({ svg }), reject });
        }),
    ),
  };
  vi.mocked(loadMermaid).mockResolvedValue(mermaid as never);
  return { mermaid, renders };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('drawDiagrams', () => {
  let drawn: DrawnDiagrams;
  beforeEach(() => {
    drawn = new WeakMap();
  });
  afterEach(() => {
    vi.mocked(loadMermaid).mockReset();
  });

  it('does not load the library for a document without diagrams', async () => {
    await drawDiagrams(placeholders(), true, drawn, () => false);
    expect(loadMermaid).not.toHaveBeenCalled();
  });

  it('draws one after another, shows a failure as its message and goes on', async () => {
    const { mermaid, renders } = fakeMermaid();
    const broken = new FakePlaceholder(encodeURIComponent('graph TD\n  A-->'));
    const good = new FakePlaceholder(encodeURIComponent('graph TD\n  A-->B'));
    const pass = drawDiagrams(placeholders(broken, good), false, drawn, () => false);

    await settle();
    expect(mermaid.initialize).toHaveBeenCalledWith({ startOnLoad: false, theme: 'default', securityLevel: 'strict' });
    expect(renders.map((r) => r.text)).toEqual(['graph TD\n  A-->']);
    expect(renders[0].id).toMatch(/^m-\d+-0$/);
    broken.leftovers.add(`d${renders[0].id}`);
    renders[0].reject(new Error('Parse error on line 2: <A-->'));
    await settle();
    expect(broken.content).toBe('<pre class="mermaid-error">Parse error on line 2: <A--></pre>');
    expect(broken.leftovers.size).toBe(0);

    expect(renders[1].id).toMatch(/^m-\d+-1$/);
    renders[1].resolve('<svg>B</svg>');
    await pass;
    expect(good.content).toBe('<svg>B</svg>');
  });

  it('stops a cancelled pass without touching the diagram it was drawing', async () => {
    const { renders } = fakeMermaid();
    const first = new FakePlaceholder('a');
    const second = new FakePlaceholder('b');
    let cancelled = false;
    const pass = drawDiagrams(placeholders(first, second), true, drawn, () => cancelled);
    await settle();
    cancelled = true;
    renders[0].resolve('<svg>stale</svg>');
    await pass;
    expect(first.content).toBe('source');
    expect(renders).toHaveLength(1);
  });

  it('redraws only what is not yet drawn in the theme asked for', async () => {
    const { renders } = fakeMermaid();
    const kept = new FakePlaceholder('a');
    const fresh = new FakePlaceholder(null);
    drawn.set(kept as unknown as Element, 'dark');

    const darkPass = drawDiagrams(placeholders(kept, fresh), true, drawn, () => false);
    await settle();
    expect(renders.map((r) => r.text)).toEqual(['']);
    renders[0].resolve('<svg>fresh</svg>');
    await darkPass;

    const lightPass = drawDiagrams(placeholders(kept, fresh), false, drawn, () => false);
    for (const i of [1, 2]) {
      await vi.waitFor(() => expect(renders).toHaveLength(i + 1));
      renders[i].resolve(`<svg>light ${i}</svg>`);
    }
    await lightPass;
    expect([kept.content, fresh.content]).toEqual(['<svg>light 1</svg>', '<svg>light 2</svg>']);
  });
});
