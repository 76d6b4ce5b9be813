// Deterministic Markdown documents for the benchmarks: the same bytes on every
// run, made of the blocks a long real document has (headings, paragraphs,
// lists, tables, code and math), so a render's cost is typical per byte.

/** The first paragraph; the benchmarks type at its end, where the preview must change. */
export const firstParagraph = 'Typing starts here';

function section(i) {
  return [
    `## Section ${i}: notes on part ${i % 17}`,
    '',
    `A paragraph with **bold**, *italic*, \`code ${i}\`, a [link](https://example.com/${i}) and inline math $x_${i % 10}^2 + y$ that runs on for a while, long enough to wrap in a narrow pane.`,
    '',
    `- first item of list ${i}`,
    '- second item with more words in it',
    '  - a nested item',
    `1. an ordered item`,
    '',
    '| Name | Count | Note |',
    '| ---- | ----: | :--- |',
    `| alpha | ${i} | first row |`,
    `| beta | ${i * 2} | second row |`,
    '',
    '```js',
    `const answer${i} = compute(${i}) + 1;`,
    `console.log(answer${i});`,
    '```',
    '',
    '$$',
    `\\sum_{k=1}^{${i % 50 + 2}} k^2 = \\frac{n(n+1)(2n+1)}{6}`,
    '$$',
    '',
    `> A quoted line in section ${i}.`,
    '',
  ].join('\n');
}

/** About `bytes` bytes of Markdown, ending with a newline at a block boundary. */
export function documentOf(bytes) {
  let text = `# Benchmark document\n\n${firstParagraph}\n\n`;
  for (let i = 0; text.length < bytes; i++) text += section(i) + '\n';
  return text;
}

export const sizes = {
  '1 KB': 1024,
  '10 KB': 10 * 1024,
  '100 KB': 100 * 1024,
  '1 MB': 1024 * 1024,
};
