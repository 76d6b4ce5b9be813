import { describe, expect, it, vi } from 'vitest';
import { codeColours } from '../render/codeColours';
import { buildExportHtml } from './buildExportHtml';

// The template is under test here, not the renderer: a fixed fragment that,
// like the real one, ends in a line feed.
vi.mock('../render/renderMarkdown', () => ({
  renderMarkdown: (source: string) => (source === '' ? '' : `<p>${source}</p>\n`),
}));

const lightLine = 'body { background:#fff; color:#1f2328; } .folvex-export a{color:#0969da;} ' + codeColours.light;
const darkLine = 'body { background:#1e1e1e; color:#e6e6e6; } .folvex-export a{color:#7cb7ff;}';

function expectedDocument(title: string, themeLine: string, body: string): string {
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8" />
<title>${title}</title>
<style>
body { font-family: -apple-system, BlinkMacSystemFont, "Segoe UI", "Helvetica Neue", Arial, sans-serif; line-height: 1.7; margin: 0; padding: 2rem; font-size: 16px; }
.folvex-export { max-width: 780px; margin: 0 auto; }
.folvex-export h1, .folvex-export h2, .folvex-export h3, .folvex-export h4 { line-height: 1.25; margin-top: 1.6em; margin-bottom: 0.6em; }
.folvex-export h1 { font-size: 2em; border-bottom: 1px solid #eaecef; padding-bottom: .3em; }
.folvex-export h2 { font-size: 1.5em; border-bottom: 1px solid #eaecef; padding-bottom: .3em; }
.folvex-export code { font-family: ui-monospace, SFMono-Regular, Menlo, monospace; background: rgba(175,184,193,.2); padding: .15em .35em; border-radius: 4px; font-size: 0.9em; }
.folvex-export pre { background: #f6f8fa; padding: 1em; border-radius: 6px; overflow-x: auto; }
.folvex-export pre code { background: transparent; padding: 0; }
.folvex-export blockquote { border-left: 4px solid #d0d7de; color: #57606a; padding: 0 1em; margin: 1em 0; }
.folvex-export table { border-collapse: collapse; margin: 1em 0; }
.folvex-export table th, .folvex-export table td { border: 1px solid #d0d7de; padding: .4em .8em; }
.folvex-export table th { background: #f6f8fa; }
.folvex-export img { max-width: 100%; }
.folvex-export hr { border: 0; border-top: 1px solid #eaecef; }
.katex-block { text-align: center; margin: 1em 0; overflow-x: auto; }
.task-list-item { list-style: none; }
.task-list-item input { margin-right: .5em; }

${themeLine}</style>
<link rel="stylesheet" href="https://cdn.jsdelivr.net/npm/katex@0.16.11/dist/katex.min.css" />
</head>
<body><article class="folvex-export">${body}</article></body>
</html>`;
}

describe('buildExportHtml', () => {
  it.each([
    ['light', lightLine],
    ['dark', darkLine],
    // Anything that is not "dark" is exported light.
    ['sepia', lightLine],
    ['', lightLine],
  ])('writes the template byte for byte for the %j theme', (theme, line) => {
    expect(buildExportHtml('Hello', 'notes', theme)).toBe(expectedDocument('notes', line, '<p>Hello</p>\n'));
  });

  it('colours code of a light export with the light palette, in one line of rules', () => {
    const line = buildExportHtml('x', 't', 'light').split('\n').find((l) => l.startsWith('body { background:#fff;'));
    // A keyword is GitHub's red, not the dark palette's salmon.
    expect(line).toMatch(/\.hljs-keyword[^{]*\{color:#d73a49\}/);
    expect(line).not.toContain('#ff7b72');
    expect(line).not.toContain('/*');
  });

  it('leaves the article empty for an empty document', () => {
    expect(buildExportHtml('', 'untitled', 'light')).toBe(expectedDocument('untitled', lightLine, ''));
  });

  it.each([
    ["Tom & Jerry's", 'Tom &amp; Jerry&#39;s'],
    ['<script>"x"</script>', '&lt;script&gt;&quot;x&quot;&lt;/script&gt;'],
    ['&amp; stays literal', '&amp;amp; stays literal'],
    ['Plan — é ✓', 'Plan — é ✓'],
  ])('escapes the title %j', (title, escaped) => {
    const html = buildExportHtml('x', title, 'light');
    expect(html.split('\n')[4]).toBe(`<title>${escaped}</title>`);
  });

  it('inserts the rendered body as it comes, markup included', () => {
    const html = buildExportHtml('<b>&</b>', 't', 'light');
    expect(html).toContain('<article class="folvex-export"><p><b>&</b></p>\n</article></body>\n</html>');
  });
});
