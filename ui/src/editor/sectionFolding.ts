import { foldService, syntaxTree } from '@codemirror/language';
import { Prec, type Extension } from '@codemirror/state';
import type { SyntaxNode } from '@lezer/common';
import { headingLevel, sectionHeadingLevel } from './sectionedParser';

/**
 * Folds a top-level heading down to the last block before the next heading
 * of its level or higher, as Markdown's own heading fold does, but across
 * sections: that fold only looks at a heading's siblings, which end with its
 * section. Whole sections without such a heading are stepped over by the
 * smallest heading level they hold, so a chapter heading at the top of a long
 * document costs a few steps per section, not one per block.
 * Headings inside lists and quotes are left to Markdown's own fold.
 */
export const headingFolding: Extension = Prec.high(
  foldService.of((state, lineStart, lineEnd) => {
    for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(lineEnd, -1); node; node = node.parent) {
      if (node.from < lineStart) break;
      const level = headingLevel(node.name);
      if (level === undefined) continue;
      if (node.parent?.name !== 'Section') return null;
      const end = foldEnd(node, level);
      return end > lineEnd ? { from: lineEnd, to: end } : null;
    }
    return null;
  }),
);

function foldEnd(heading: SyntaxNode, level: number): number {
  let last = heading;
  const ends = (block: SyntaxNode) => (headingLevel(block.name) ?? 7) <= level;
  for (let block = heading.nextSibling; block; block = block.nextSibling) {
    if (ends(block)) return last.to;
    last = block;
  }
  for (let section = heading.parent!.nextSibling; section; section = section.nextSibling) {
    if ((section.tree?.prop(sectionHeadingLevel) ?? 0) > level) {
      last = section.lastChild ?? last;
      continue;
    }
    for (let block = section.firstChild; block; block = block.nextSibling) {
      if (ends(block)) return last.to;
      last = block;
    }
  }
  return last.to;
}
