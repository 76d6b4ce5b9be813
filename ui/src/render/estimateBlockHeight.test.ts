import { describe, expect, it } from 'vitest';
import { estimateBlockHeight } from './estimateBlockHeight';

const metrics = { fontSize: 16, width: 700 };
const estimate = (html: string, m = metrics) => estimateBlockHeight(html, m);
const paragraph = (chars: number) => `<p>${'x'.repeat(chars)}</p>\n`;

describe('estimateBlockHeight', () => {
  it('grows with the lines a block takes', () => {
    expect(estimate(paragraph(400))).toBeGreaterThan(estimate(paragraph(40)));
    const code = (lines: number) => `<pre><code>${'let x = 1;\n'.repeat(lines)}</code></pre>\n`;
    expect(estimate(code(30))).toBeGreaterThan(estimate(code(3)) * 5);
    const list = (items: number) => `<ul>\n${'<li>item</li>\n'.repeat(items)}</ul>\n`;
    expect(estimate(list(10))).toBeGreaterThan(estimate(list(2)) * 3);
    const table = (rows: number) => `<table><tbody>${'<tr><td>a</td></tr>'.repeat(rows)}</tbody></table>\n`;
    expect(estimate(table(20))).toBeGreaterThan(estimate(table(2)) * 5);
  });

  it('wraps text to the width and scales with the font', () => {
    expect(estimate(paragraph(2000), { fontSize: 16, width: 350 })).toBeGreaterThan(estimate(paragraph(2000)) * 1.8);
    expect(estimate(paragraph(10), { fontSize: 32, width: 700 })).toBeCloseTo(estimate(paragraph(10)) * 2, 5);
  });

  it('counts text, not markup or character references', () => {
    const plain = estimate(paragraph(600));
    const marked = estimate(`<p>${'<a href="https://example.com/a/long/address">x</a>'.repeat(600)}</p>\n`);
    const referenced = estimate(`<p>${'&amp;'.repeat(600)}</p>\n`);
    expect(marked).toBe(plain);
    expect(referenced).toBe(plain);
  });

  it('gives a positive height to anything, even a narrow pane or odd markup', () => {
    for (const html of ['', 'text only', '<hr>\n', '<div class="mermaid-graph" data-source="x"></div>', '<h1 id="a">A</h1>\n']) {
      const height = estimate(html, { fontSize: 16, width: 0 });
      expect(Number.isFinite(height) && height > 0).toBe(true);
    }
  });
});
