import type { EditorState, Extension } from '@codemirror/state';
import { syntaxTree } from '@codemirror/language';
import { IterMode, type SyntaxNode } from '@lezer/common';
import { Decoration, EditorView, ViewPlugin, WidgetType, type DecorationSet, type ViewUpdate } from '@codemirror/view';

/** The syntax nodes that are Markdown punctuation rather than text. */
export const hiddenNodeNames: ReadonlySet<string> = new Set([
  'HeaderMark',
  'EmphasisMark',
  'CodeMark',
  'LinkMark',
  'StrikethroughMark',
  'QuoteMark',
  'TableDelimiter',
  'URL',
]);

interface Range {
  from: number;
  to: number;
}

/**
 * The ranges to hide: every hidden-kind node within `ranges` (the drawn part
 * of the document) whose first and last lines both lie outside the lines the
 * main selection touches. Other selection ranges reveal nothing.
 */
export function hiddenMarkRanges(state: EditorState, ranges: readonly Range[]): Range[] {
  const { from, to } = state.selection.main;
  const revealFrom = state.doc.lineAt(from).from;
  const revealTo = state.doc.lineAt(to).to;
  const revealed = (pos: number) => pos >= revealFrom && pos <= revealTo;
  const tree = syntaxTree(state);
  const hidden: Range[] = [];
  // Drawn ranges are disjoint, but a node may reach across two of them.
  let end = -1;
  for (const range of ranges) {
    tree.iterate({
      from: range.from,
      to: range.to,
      // Code blocks' own languages hold no Markdown marks.
      mode: IterMode.IgnoreMounts,
      enter(node) {
        if (!hiddenNodeNames.has(node.name)) return;
        if (node.from < end || node.from === node.to) return false;
        // Hiding a line break would need a block-level replacement; no mark spans one.
        if (!revealed(node.from) && !revealed(node.to) && state.doc.lineAt(node.from).to >= node.to) {
          const { from, to } = node.name === 'HeaderMark' ? withHeadingBlanks(state, node.node, end) : node;
          hidden.push({ from, to });
          end = to;
        }
        // Whatever lies inside a mark is hidden or shown with it.
        return false;
      },
    });
  }
  return hidden;
}

/**
 * A heading's hash marks with the blanks that part them from its text: the
 * blank left alone would start the heading with an indent, underlined in the
 * themes that underline headings. A setext heading's underline is its own line.
 */
function withHeadingBlanks(state: EditorState, mark: SyntaxNode, hiddenTo: number): Range {
  const heading = mark.parent;
  if (!heading?.name.startsWith('ATXHeading')) return mark;
  const line = state.doc.lineAt(mark.from);
  const isBlank = (pos: number) => pos >= line.from && pos < line.to && /[ \t]/.test(state.doc.sliceString(pos, pos + 1));
  let { from, to } = mark;
  // The opening marks take the blanks after them; closing ones, those before.
  if (mark.from === heading.firstChild?.from) while (isBlank(to)) to++;
  else while (from > hiddenTo && isBlank(from - 1)) from--;
  return { from, to };
}

/** Draws as an empty span. Every instance is equal to every other, so a rebuilt set redraws none of them. */
class HiddenMark extends WidgetType {
  eq(): boolean {
    return true;
  }

  // Empty, but drawn: the editor reads a position's screen coordinates from
  // the element there, and one with display "none" has none, so ArrowDown
  // would jump over a line that ends in a hidden mark.
  toDOM(): HTMLElement {
    const span = document.createElement('span');
    span.className = 'cm-hidden-mark';
    return span;
  }

  ignoreEvent(): boolean {
    return true;
  }
}

const hiddenMark = Decoration.replace({ widget: new HiddenMark() });

function hiddenMarks(view: EditorView): DecorationSet {
  return Decoration.set(hiddenMarkRanges(view.state, view.visibleRanges).map(({ from, to }) => hiddenMark.range(from, to)));
}

const markHider = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;

    constructor(view: EditorView) {
      this.decorations = hiddenMarks(view);
    }

    update(update: ViewUpdate) {
      // A stretch of a long document is parsed after it comes into view: its
      // marks hide once its tree arrives, with no edit or move to prompt it.
      if (
        update.docChanged ||
        update.viewportChanged ||
        update.selectionSet ||
        syntaxTree(update.state) !== syntaxTree(update.startState)
      ) {
        this.decorations = hiddenMarks(update.view);
      }
    }
  },
  { decorations: (plugin) => plugin.decorations },
);

/**
 * Hides Markdown punctuation (heading hashes, emphasis stars, backticks, link
 * brackets and addresses, strike tildes, quote markers, table pipes) on every
 * drawn line the main selection does not touch. Only the drawn part of the
 * document is looked at, so an update costs what the window shows.
 */
export function markHiding(): Extension {
  return markHider;
}
