// Two 1 MB versions of a document with a thousand scattered edits each, merged
// against their common base, beside the floor of a merge where only one side
// changed (one line diff of the same size).
import { bench, describe } from 'vitest';
import { mergeTexts } from './threeWayMerge';

const lines: string[] = [];
for (let size = 0, i = 0; size < 1_000_000; i++) {
  const line = i % 4 === 3 ? '' : i % 4 === 0 ? `## Section ${i}` : `Line ${i} of the text, long enough to make a paragraph of it.`;
  lines.push(line);
  size += line.length + 1;
}
const mine = lines.slice();
const theirs = lines.slice();
for (let k = 0; k < 1000; k++) {
  mine[Math.floor(((k + 0.25) * lines.length) / 1000)] += ' mine';
  theirs[Math.floor(((k + 0.75) * lines.length) / 1000)] += ' theirs';
}
const [base, a, b] = [lines, mine, theirs].map((version) => version.join('\n'));

describe('merging two 1 MB versions, 1,000 edits each', () => {
  bench('three-way merge', () => void mergeTexts(base, a, b), { iterations: 5, time: 0 });
  bench('floor: only one side changed', () => void mergeTexts(base, a, base), { iterations: 5, time: 0 });
});
