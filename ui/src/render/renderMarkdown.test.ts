import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import katex from 'katex';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderBlocks } from './renderBlocks';
import { renderMarkdown } from './renderMarkdown';

interface Fixture {
  file: string;
  description: string;
  markdown: string;
  html: string;
}

const fixtureDir = join(__dirname, 'fixtures');

/**
 * Fixture files hold cases of three parts (description, Markdown, expected
 * HTML), each part ending in a line holding a single ".". In the expected
 * HTML, {{tex:…}} and {{tex-display:…}} stand for KaTeX's own markup of that
 * TeX, so the cases stay readable and still pin which TeX went in which mode.
 * The expected HTML gets a final line break unless it ends in {{end}}: display
 * math and diagram placeholders are written without one.
 */
function loadFixtures(): Fixture[] {
  const fixtures: Fixture[] = [];
  for (const file of readdirSync(fixtureDir).filter((f) => f.endsWith('.txt'))) {
    const lines = readFileSync(join(fixtureDir, file), 'utf8').split('\n');
    let i = 0;
    const part = (): string => {
      const start = i;
      while (i < lines.length && lines[i] !== '.') i++;
      if (i >= lines.length) throw new Error(`${file}: unterminated case near line ${start + 1}`);
      return lines.slice(start, i++).join('\n');
    };
    while (i < lines.length) {
      if (lines[i].trim() === '') {
        i++;
        continue;
      }
      const description = part();
      const markdown = part();
      const html = part();
      const bare = html.endsWith('{{end}}');
      const body = expandTex(bare ? html.slice(0, -'{{end}}'.length) : html);
      fixtures.push({ file, description, markdown, html: bare || body === '' ? body : body + '\n' });
    }
  }
  return fixtures;
}

function expandTex(html: string): string {
  return html.replace(/\{\{tex(-display)?:([\s\S]*?)\}\}/g, (_, display: string | undefined, tex: string) =>
    display
      ? `<div class="katex-block">${katex.renderToString(tex, { throwOnError: false, displayMode: true })}</div>`
      : katex.renderToString(tex, { throwOnError: false, displayMode: false }),
  );
}

const fixtures = loadFixtures();

describe('renderMarkdown fixtures', () => {
  it.each(fixtures.map((f) => [`${f.file}: ${f.description}`, f] as const))('%s', (_, f) => {
    expect(renderMarkdown(f.markdown)).toBe(f.html);
  });

  it.each(fixtures.map((f) => [`${f.file}: ${f.description}`, f] as const))('blocks join to the whole: %s', (_, f) => {
    expect(renderBlocks(f.markdown).join('')).toBe(renderMarkdown(f.markdown));
  });
});

describe('renderMarkdown', () => {
  afterEach(() => {
    vi.restoreAllMocks();
  });

  it('gives nothing for an empty document', () => {
    expect(renderMarkdown('')).toBe('');
    expect(renderBlocks('')).toEqual([]);
  });

  it('starts slugs and footnote numbers afresh on every call', () => {
    const source = '# Intro\n\nx[^n]\n\n[^n]: note\n';
    const first = renderMarkdown(source);
    expect(renderMarkdown(source)).toBe(first);
    expect(first).toContain('id="intro"');
    expect(first).toContain('id="fnref1"');
  });

  it('decodes a diagram placeholder back to its exact source', () => {
    const diagram = 'graph LR\n  A["50% & <b>"] --> B\n\n  B --> C 🚀\n';
    const html = renderMarkdown('```mermaid\n' + diagram + '```\n');
    const encoded = /data-source="([^"]*)"/.exec(html)?.[1];
    expect(encoded).toBeDefined();
    expect(decodeURIComponent(encoded!)).toBe(diagram);
  });

  it('does not throw on a lone surrogate inside a diagram', () => {
    const html = renderMarkdown('```mermaid\na\uD800b\n```\n');
    expect(html).toContain('data-source="a%EF%BF%BDb%0A"');
  });

  it.each([
    ['inline', '$x$', '<p><span class="katex-error">bad &lt;tex&gt; &amp; more</span></p>\n'],
    ['display', '$$x$$', '<div class="katex-error">bad &lt;tex&gt; &amp; more</div>'],
  ])('shows a non-parse KaTeX failure as an escaped message (%s)', (_, source, expected) => {
    vi.spyOn(katex, 'renderToString').mockImplementation(() => {
      throw new TypeError('bad <tex> & more');
    });
    expect(renderMarkdown(source)).toBe(expected);
  });

  it('keeps the top-level blocks apart so each can be patched alone', () => {
    expect(renderBlocks('# A\n\ntext\n\n```mermaid\nx\n```\n$$y$$\n- a\n- b\n')).toEqual([
      '<h1 id="a" tabindex="-1"><a class="header-anchor" href="#a">A</a></h1>\n',
      '<p>text</p>\n',
      '<div class="mermaid-graph" data-source="x%0A"><pre>x\n</pre></div>',
      expandTex('{{tex-display:y}}'),
      '<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n',
    ]);
  });
});
