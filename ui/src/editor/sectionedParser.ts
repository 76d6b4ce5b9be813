import { ParseContext } from '@codemirror/language';
import { NodeProp, NodeType, Parser, Tree, TreeFragment, type Input, type NodeType as Type, type PartialParse } from '@lezer/common';

/**
 * A Markdown parser that parses a long document in sections and, after an
 * edit, re-parses only the sections the edit touched.
 *
 * The Markdown parser's own incremental parse still walks and rebuilds every
 * top-level block of the document, so each keystroke in a 1 MB document cost
 * tens of milliseconds. Here the top node holds one `Section` node per
 * section, and an unchanged section's tree is taken over whole. Sections are
 * named nodes, not anonymous ones, so that a walk to the visible lines (the
 * highlighter's) steps over whole sections instead of every block before them.
 *
 * A section boundary is only kept where parsing from it with a fresh parser
 * gives the tree the whole document would: the block that ends the previous
 * section plus the boundary's first line are parsed together, and the
 * boundary must begin a top-level block there. Otherwise (an open fence or
 * HTML block, a list that goes on) the sections are merged.
 *
 * Stretches far from the view that have no tree yet are left unparsed until
 * they come into view (the editor is told, and parses them then), so that
 * opening a long document at its end does not wait for everything above.
 * The first section after such a stretch is taken to start fresh until the
 * stretch is parsed.
 */
export class SectionedParser extends Parser {
  readonly blockParser: Parser;
  readonly sectionLength: number;
  readonly margin: number;
  private readonly viewport: () => Range | null;
  /** Tells the editor of a stretch left unparsed, to be parsed once it is in view. */
  readonly skip: (from: number, to: number) => void;
  private emptyType: Type | undefined;

  /**
   * `parser` makes each section's tree; `blockParser` has the same block
   * grammar without nested languages and answers the boundary question, so
   * that check never starts loading a code block's language.
   */
  constructor(
    readonly parser: Parser,
    blockParser: Parser = parser,
    { sectionLength = SECTION_LENGTH, margin = VIEW_MARGIN, viewport = editorViewport, skip = skipInEditor }: SectionedParserOptions = {},
  ) {
    super();
    this.blockParser = blockParser;
    this.sectionLength = sectionLength;
    this.margin = margin;
    this.viewport = viewport;
    this.skip = skip;
  }

  /** The Document node type, for the empty trees of stretches left unparsed. */
  get documentType(): Type {
    return (this.emptyType ??= this.parser.parse('').type);
  }

  /** The stretch to parse now, or null for all of it. */
  window(length: number): Range | null {
    const view = this.viewport();
    return view && { from: Math.max(0, view.from - this.margin), to: Math.min(length, view.to + this.margin) };
  }

  createParse(input: Input, fragments: readonly TreeFragment[], ranges: readonly { from: number; to: number }[]): PartialParse {
    // Nested or partial parses (and short documents) gain nothing from sections.
    if (ranges.length !== 1 || ranges[0].from !== 0 || ranges[0].to !== input.length || input.length < 2 * this.sectionLength) {
      return this.parser.startParse(input, fragments, ranges);
    }
    return new SectionedParse(this, input, fragments);
  }
}

interface Range {
  from: number;
  to: number;
}

export interface SectionedParserOptions {
  /** Characters a new section takes at least before it looks for a boundary. */
  sectionLength?: number;
  /** Characters on either side of the view that are parsed with it. */
  margin?: number;
  /** The part of the document in view; null parses everything. */
  viewport?: () => Range | null;
  /** Told of each stretch left unparsed, to be parsed once it is in view. */
  skip?: (from: number, to: number) => void;
}

const SECTION_LENGTH = 4096;
const VIEW_MARGIN = 25_000;

function editorViewport(): Range | null {
  return ParseContext.get()?.viewport ?? null;
}

/** The editor keeps the stretches it was told of (mapped through edits); telling it again would pile them up. */
function skipInEditor(from: number, to: number): void {
  const context = ParseContext.get();
  if (!context) return;
  const known = (context as unknown as { skipped?: readonly Range[] }).skipped ?? [];
  if (!known.some((range) => range.from <= from && range.to >= to)) context.skipUntilInView(from, to);
}

/** The node that holds one section's blocks; it has no style and no folding of its own. */
export const sectionNodeType = NodeType.define({ id: 1000, name: 'Section' });

/** On a `Section` node: the smallest level of the headings among its blocks (7 when there are none). */
export const sectionHeadingLevel = new NodeProp<number>({ perNode: true });

/** A piece of a tree made here: a section's own tree (a Document), in that tree's positions. */
interface Section {
  from: number;
  tree: Tree;
  complete: boolean;
  /** A stretch left unparsed: an empty tree. */
  unparsed?: boolean;
}

/** The pieces of each tree this parser made; only complete ones are taken over. */
const sectionsOf = new WeakMap<Tree, readonly Section[]>();

/** The `Section` node made for each section's tree, kept so a section taken over keeps its node. */
const sectionNodes = new WeakMap<Tree, Tree>();

/** An old section whose text is unchanged, placed in the new document. */
interface Reusable {
  from: number;
  tree: Tree;
  /** Identifies the old tree and shift it came from: neighbours from the same source were neighbours before. */
  source: TreeFragment;
}

/** A piece of the tree being built. */
interface Piece {
  from: number;
  tree: Tree;
  source: TreeFragment | null;
  complete: boolean;
  unparsed?: boolean;
}

/** A line after a blank line that starts with a letter (of any script) or `#` is where a fresh block usually begins. */
const boundaryPattern = /\n\n[#\p{L}]/gu;
const SCAN_WINDOW = 16 * 1024;
const listTypes = new Set(['BulletList', 'OrderedList']);

class SectionedParse implements PartialParse {
  private readonly length: number;
  private readonly reusable: Reusable[];
  private nextReusable = 0;
  private readonly pieces: Piece[] = [];
  /** Start of the next piece. */
  private pos = 0;
  /** The section being parsed now, if any. */
  private current: { parse: PartialParse; from: number; to: number } | null = null;
  private stopped: number | null = null;
  private readonly window: Range | null;
  /** Where parsing resumes before the view after a stretch left unparsed, once looked for. */
  private viewStart: number | undefined;

  constructor(
    private readonly owner: SectionedParser,
    private readonly input: Input,
    private fragments: readonly TreeFragment[],
  ) {
    this.length = input.length;
    this.reusable = reusableSections(fragments);
    this.fragments = sectionFragments(fragments);
    this.window = owner.window(this.length);
  }

  get parsedPos(): number {
    return this.current ? Math.max(this.pos, this.current.parse.parsedPos) : this.pos;
  }

  get stoppedAt(): number | null {
    return this.stopped;
  }

  stopAt(pos: number): void {
    this.stopped = pos;
    const current = this.current;
    if (current && pos < current.to) {
      const stopAt = Math.max(pos, current.from);
      if (current.parse.stoppedAt === null || current.parse.stoppedAt > stopAt) current.parse.stopAt(stopAt);
    }
  }

  advance(): Tree | null {
    if (this.current) {
      const tree = this.current.parse.advance();
      if (!tree) return null;
      this.finishSection(tree);
      return null;
    }
    if (this.pos >= this.length || (this.stopped !== null && this.pos >= this.stopped)) return this.finish();
    const reused = this.reusableAt(this.pos);
    if (reused && this.continuesFreshly(reused)) {
      this.pieces.push({ from: reused.from, tree: reused.tree, source: reused.source, complete: true });
      this.pos = reused.from + reused.tree.length;
      return null;
    }
    if (this.leaveUnparsed()) return null;
    const last = this.pieces[this.pieces.length - 1];
    if (last?.source && !this.startsFresh(last.from, last.tree, this.pos)) {
      // What follows a reused section changed how that section ends (a line
      // that now continues its list, say): parse the two as one.
      const failed = this.pos;
      this.pieces.pop();
      this.pos = last.from;
      this.startSection(this.sectionEnd(failed, Math.max(last.from + this.owner.sectionLength, failed + 1)));
      return null;
    }
    this.startSection(this.sectionEnd(this.pos, this.pos + this.owner.sectionLength));
    return null;
  }

  /** Leaves the stretch from here unparsed when it lies far enough before or after the view. */
  private leaveUnparsed(): boolean {
    const window = this.window;
    if (!window) return false;
    const margin = this.owner.margin;
    let to: number;
    if (window.from - this.pos >= margin) {
      // Up to a likely boundary in the margin before the view; without one, parse on.
      const limit = Math.min(window.from + margin, window.to);
      this.viewStart ??= this.likelyBoundary(window.from, limit);
      if (this.viewStart >= limit) return false;
      to = Math.min(this.nextReusableStart(this.pos), this.viewStart);
    } else if (this.pos >= window.to && this.length - this.pos >= margin) {
      to = this.nextReusableStart(this.pos);
    } else {
      return false;
    }
    if (to <= this.pos) return false;
    this.pieces.push({
      from: this.pos,
      tree: new Tree(this.owner.documentType, [], [], to - this.pos),
      source: null,
      complete: false,
      unparsed: true,
    });
    this.owner.skip(this.pos, to);
    this.pos = to;
    return true;
  }

  private nextReusableStart(after: number): number {
    let next = this.nextReusable;
    while (next < this.reusable.length && this.reusable[next].from <= after) next++;
    return next < this.reusable.length ? this.reusable[next].from : this.length;
  }

  private startSection(to: number): void {
    const from = this.pos;
    const parse = this.owner.parser.startParse(this.input, this.fragments, [{ from, to }]);
    if (this.stopped !== null && this.stopped < to) parse.stopAt(Math.max(this.stopped, from));
    this.current = { parse, from, to };
  }

  private finishSection(tree: Tree): void {
    const { from, to, parse } = this.current!;
    this.current = null;
    const end = from + tree.length;
    if (parse.stoppedAt !== null && end < to) {
      // Stopped early: keep what there is, but never reuse it as a section.
      this.pieces.push({ from, tree, source: null, complete: false });
      this.pos = end;
      return;
    }
    if (to < this.length && !this.startsFresh(from, tree, to)) {
      // The boundary does not hold: parse again to a boundary at least twice as far on.
      this.startSection(this.sectionEnd(to, from + 2 * (to - from)));
      return;
    }
    this.pieces.push({ from, tree, source: null, complete: true });
    this.pos = to;
  }

  /** Whether an old section can follow the last piece without checking the boundary again. */
  private continuesFreshly(reused: Reusable): boolean {
    const last = this.pieces[this.pieces.length - 1];
    if (!last) return reused.from === 0;
    // After an unparsed stretch a fresh start is assumed, as for a new section.
    if (last.unparsed) return true;
    if (!last.complete) return false;
    if (last.source === reused.source) return true;
    return this.startsFresh(last.from, last.tree, reused.from);
  }

  /**
   * Whether a fresh parse from `at` gives the tree a parse of the whole
   * document would, given that the piece at `from` with `tree` ends there.
   */
  private startsFresh(from: number, tree: Tree, at: number): boolean {
    let lastBlock = tree.topNode.lastChild;
    // A list is decided by its last item alone (a fresh parse from the item
    // opens a list with the same item), which keeps this cheap after a long list.
    if (lastBlock && listTypes.has(lastBlock.name)) lastBlock = lastBlock.lastChild ?? lastBlock;
    // From the start of the block's line, so indentation counts as it did.
    const start = Math.max(from, this.lineStart(from + (lastBlock ? lastBlock.from : 0)));
    const check = this.owner.blockParser.parse(this.input, [], [{ from: start, to: this.lineEnd(at) }]);
    const boundaryBlock = check.topNode.lastChild;
    return boundaryBlock !== null && start + boundaryBlock.from === at;
  }

  /** The old section that can be taken over at exactly `pos`, if any. */
  private reusableAt(pos: number): Reusable | null {
    while (this.nextReusable < this.reusable.length && this.reusable[this.nextReusable].from < pos) this.nextReusable++;
    const candidate = this.reusable[this.nextReusable];
    return candidate && candidate.from === pos ? candidate : null;
  }

  /**
   * Where a new section ends: at the start of the next old section past
   * `after` that can be taken over (so an edit re-parses only its own
   * section), or else at the first likely boundary from `atLeast` on.
   */
  private sectionEnd(after: number, atLeast: number): number {
    const realign = this.nextReusableStart(after);
    return realign <= atLeast ? realign : this.likelyBoundary(atLeast, realign);
  }

  /** The first likely boundary from `from` on, or `limit`. */
  private likelyBoundary(from: number, limit: number): number {
    for (let start = Math.max(0, from - 2); start < limit; start += SCAN_WINDOW) {
      const text = this.input.read(start, Math.min(limit, start + SCAN_WINDOW + 2));
      boundaryPattern.lastIndex = 0;
      const match = boundaryPattern.exec(text);
      if (match) return Math.min(limit, start + match.index + 2);
    }
    return limit;
  }

  private lineStart(pos: number): number {
    for (let end = pos; end > 0; end -= SCAN_WINDOW) {
      const start = Math.max(0, end - SCAN_WINDOW);
      const newline = this.input.read(start, end).lastIndexOf('\n');
      if (newline >= 0) return start + newline + 1;
    }
    return 0;
  }

  private lineEnd(pos: number): number {
    for (let start = pos; start < this.length; start += SCAN_WINDOW) {
      const text = this.input.read(start, Math.min(this.length, start + SCAN_WINDOW));
      const newline = text.indexOf('\n');
      if (newline >= 0) return start + newline;
    }
    return this.length;
  }

  private finish(): Tree {
    const pieces = this.pieces;
    // Stopped before anything was parsed: an empty document tree of the right type.
    if (pieces.length === 0) return this.owner.parser.parse('');
    const top = pieces[0].tree;
    // One piece is the Markdown parser's own tree; left as it is, its own
    // reuse works best on the next parse.
    if (pieces.length === 1 && !pieces[0].unparsed) {
      sectionsOf.set(top, [{ from: 0, tree: top, complete: pieces[0].complete }]);
      return top;
    }
    const length = pieces[pieces.length - 1].from + pieces[pieces.length - 1].tree.length;
    const tree = new Tree(
      top.type,
      pieces.map((piece) => sectionNode(piece.tree, piece.unparsed)),
      pieces.map((piece) => piece.from),
      length,
    );
    sectionsOf.set(
      tree,
      pieces.map(({ from, tree, complete, unparsed }) => ({ from, tree, complete, unparsed })),
    );
    return tree;
  }
}

function sectionNode(tree: Tree, unparsed = false): Tree {
  // Headings an unparsed stretch may hold are unknown: level 0 stops a heading's fold before it.
  if (unparsed) return new Tree(sectionNodeType, [], [], tree.length, [[sectionHeadingLevel, 0]]);
  let node = sectionNodes.get(tree);
  if (!node) {
    let level = 7;
    for (let block = tree.topNode.firstChild; block; block = block.nextSibling) {
      level = Math.min(level, headingLevel(block.name) ?? 7);
    }
    node = new Tree(sectionNodeType, tree.children, tree.positions, tree.length, [[sectionHeadingLevel, level]]);
    sectionNodes.set(tree, node);
  }
  return node;
}

/** The level of a heading node's name (`ATXHeading2`, `SetextHeading1`), or undefined for other nodes. */
export function headingLevel(name: string): number | undefined {
  const match = /^(?:ATX|Setext)Heading(\d)$/.exec(name);
  return match ? Number(match[1]) : undefined;
}

/**
 * The fragments a section's own parse is given: each old section's tree on
 * its own, as the Markdown parser made it, so its block reuse works as on a
 * tree of its own. Their ends count as open: a section's last block was
 * ended by the end of its stretch and may go on in a longer one.
 */
function sectionFragments(fragments: readonly TreeFragment[]): TreeFragment[] {
  const out: TreeFragment[] = [];
  for (const fragment of fragments) {
    const sections = sectionsOf.get(fragment.tree);
    if (!sections || (sections.length === 1 && sections[0].tree === fragment.tree)) {
      out.push(fragment);
      continue;
    }
    for (const section of sections) {
      if (section.unparsed) continue;
      const from = Math.max(fragment.from, section.from - fragment.offset);
      const to = Math.min(fragment.to, section.from + section.tree.length - fragment.offset);
      if (from >= to) continue;
      const openStart = from === fragment.from ? fragment.openStart : false;
      out.push(new TreeFragment(from, to, section.tree, fragment.offset - section.from, openStart, true));
    }
  }
  return out;
}

/** Old sections lying wholly inside unchanged stretches, in new positions and in order. */
function reusableSections(fragments: readonly TreeFragment[]): Reusable[] {
  const found: Reusable[] = [];
  for (const fragment of fragments) {
    const sections = sectionsOf.get(fragment.tree);
    if (!sections) continue;
    for (const section of sections) {
      if (!section.complete) continue;
      const from = section.from - fragment.offset;
      if (from >= fragment.from && from + section.tree.length <= fragment.to) {
        found.push({ from, tree: section.tree, source: fragment });
      }
    }
  }
  return found.sort((a, b) => a.from - b.from);
}
