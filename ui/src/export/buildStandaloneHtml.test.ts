import { afterEach, describe, expect, it, vi } from 'vitest';
import { buildExportHtml } from './buildExportHtml';
import { buildStandaloneHtml } from './buildStandaloneHtml';
import { loadMermaid } from '../render/loadMermaid';

// Drawing itself needs a browser (tests/ui/export.test.ts); these cases all
// end before the diagrams are laid out.
vi.mock('../render/loadMermaid', () => ({ loadMermaid: vi.fn() }));

const diagramDocument = '# Flow\n\n```mermaid\ngraph TD\n  A --> B\n```\n';

afterEach(() => {
  vi.resetAllMocks();
});

describe('buildStandaloneHtml', () => {
  it.each([
    ['no diagram at all', '# Notes\n\nPlain text.'],
    ['the placeholder class only as code text', 'Write `<div class="mermaid-graph">` to get one.'],
  ])('returns the export document untouched for %s, without loading the library', async (_case, source) => {
    expect(await buildStandaloneHtml(source, 'Notes', 'dark')).toBe(buildExportHtml(source, 'Notes', 'dark'));
    expect(loadMermaid).not.toHaveBeenCalled();
  });

  it('leaves diagrams as source text when the library cannot be loaded', async () => {
    vi.mocked(loadMermaid).mockRejectedValue(new Error('chunk failed to load'));
    const html = await buildStandaloneHtml(diagramDocument, 'Flow', 'light');
    expect(html).toBe(buildExportHtml(diagramDocument, 'Flow', 'light'));
    expect(html).toContain('<div class="mermaid-graph" data-source="graph%20TD%0A%20%20A%20--%3E%20B%0A"><pre>graph TD');
  });

  it.each([
    ['dark', 'dark'],
    ['light', 'default'],
    ['sepia', 'default'],
  ])('initialises the library for the %s export theme with its %s theme', async (theme, mermaidTheme) => {
    const initialize = vi.fn(() => {
      throw new Error('stop here');
    });
    vi.mocked(loadMermaid).mockResolvedValue({ initialize } as never);
    // A library that cannot be initialised also leaves the document as it was.
    expect(await buildStandaloneHtml(diagramDocument, 'Flow', theme)).toBe(buildExportHtml(diagramDocument, 'Flow', theme));
    expect(initialize).toHaveBeenCalledWith({ startOnLoad: false, theme: mermaidTheme, securityLevel: 'strict' });
  });
});
