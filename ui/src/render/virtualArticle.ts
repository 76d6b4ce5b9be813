// Why the article is virtual: the 1 MB benchmark document (e2e/bench/docs.mjs)
// renders to about 15,000 top-level blocks, and with all of them in the page
// every keystroke's patch made the next frame lay out and paint the whole
// article (the editor's own measuring forces that layout before it paints),
// seconds per change. Keeping only the blocks near the view answers the
// keystroke-to-preview and keystroke-to-paint times of e2e/bench/preview.mjs
// and the split-view typing of e2e/bench/typing.mjs; articles of up to
// WHOLE_ARTICLE_BLOCKS blocks stay whole, with exact heights.

import { buildBlocks, type BlockPatch } from './blockPatch';
import {
  anchorAt,
  anchoredTop,
  blockOffsets,
  blocksBetween,
  patchRecords,
  type BlockRecord,
  type ScrollAnchor,
} from './blockWindow';
import { estimateBlockHeight, type TextMetrics } from './estimateBlockHeight';
import { anchorTarget } from './previewLinks';

/** Up to this many blocks the whole article is in the page; past it only those near the view are. */
export const WHOLE_ARTICLE_BLOCKS = 300;

// Measuring can move the view's anchor and so call for other blocks; a few
// rounds always settle, since each one only replaces estimates with measurements.
const LAYOUT_ROUNDS = 4;

/**
 * The preview's article for documents of any length. A long document's
 * rendering has tens of thousands of elements, and laying them all out costs
 * seconds on every change; so past WHOLE_ARTICLE_BLOCKS only the blocks within
 * a screen of the view are in the page, between two spacers that stand in for
 * the rest at their measured (or, never seen, estimated) heights. The block at
 * the top of the view stays where it is seen while estimates turn into
 * measurements, so nothing jumps.
 */
export class VirtualArticle {
  private records: BlockRecord[] = [];
  private mounted: BlockRecord[] = [];
  private readonly topSpacer: HTMLElement;
  private readonly bottomSpacer: HTMLElement;
  private metrics: TextMetrics | undefined;
  private frame = 0;
  private readonly observer: ResizeObserver | undefined;
  private seenWidth = -1;
  private seenHeight = -1;

  /**
   * `onMounted` hears of blocks that came into the page with diagrams in
   * them, which then need drawing.
   */
  constructor(
    private readonly pane: HTMLElement,
    private readonly article: HTMLElement,
    private readonly onMounted: () => void,
    private readonly wholeUpTo = WHOLE_ARTICLE_BLOCKS,
  ) {
    const doc = article.ownerDocument;
    this.topSpacer = spacer(doc);
    this.bottomSpacer = spacer(doc);
    article.replaceChildren(this.topSpacer, this.bottomSpacer);
    pane.addEventListener('scroll', this.onScroll, { passive: true });
    // Images change their block's height when they arrive.
    article.addEventListener('load', this.onScroll, true);
    if (typeof ResizeObserver !== 'undefined') {
      this.observer = new ResizeObserver(this.onResize);
      this.observer.observe(pane);
      this.observer.observe(article);
    }
  }

  dispose(): void {
    this.pane.removeEventListener('scroll', this.onScroll);
    this.article.removeEventListener('load', this.onScroll, true);
    this.observer?.disconnect();
    cancelAnimationFrame(this.frame);
  }

  /** Replaces the rendering with the one `patch` leads to; true when the article's HTML changed. */
  applyPatch(patch: BlockPatch): boolean {
    this.measureMounted();
    const anchor = this.anchor();
    const created: BlockRecord[] = [];
    const next = patchRecords(this.records, patch, (html) => {
      const record = { html, height: estimateBlockHeight(html, this.textMetrics()), measured: false };
      created.push(record);
      return record;
    });
    this.records = next.records;
    if (created.length === next.removed.length) this.takeOverElements(next.removed, created);
    this.layout(anchor);
    return next.changed;
  }

  /**
   * A key typed into a paragraph replaces that block with one of the same
   * shape. Swapping the block's element would change the article's list of
   * children, and the engines then restyle every block beside it (rules
   * such as `:first-child` and the user-agent's sibling rules are judged
   * across the whole list); so where the old block is in the page and has
   * the same elements and attributes, its elements stay and only what they
   * hold is replaced.
   */
  private takeOverElements(removed: readonly BlockRecord[], created: readonly BlockRecord[]): void {
    const inPage = new Set(this.mounted);
    removed.forEach((old, i) => {
      const shown = old.shown;
      if (!shown || !inPage.has(old) || shown.diagrams.length > 0) return;
      const [built] = buildBlocks(this.article.ownerDocument, [created[i].html]);
      if (built.diagrams.length > 0 || !sameShape(shown.nodes, built.nodes)) return;
      shown.nodes.forEach((node, k) => {
        const from = built.nodes[k];
        if (node instanceof Element) node.replaceChildren(...Array.from(from.childNodes));
        else if (node.nodeValue !== from.nodeValue) node.nodeValue = from.nodeValue;
      });
      created[i].shown = shown;
      // The old record leaves the page without taking the elements with it.
      old.shown = { nodes: [], diagrams: [] };
    });
  }

  /** Empties the article, as for a document whose rendering has not come yet. */
  clear(): void {
    this.applyPatch({ base: null, head: 0, tail: 0, middle: [], added: [] });
  }

  /** Diagram placeholders of the blocks now in the page, in document order. */
  diagrams(): HTMLElement[] {
    return this.mounted.flatMap((record) => record.shown?.diagrams ?? []);
  }

  /** Lays out again on the next frame, after something in the page changed a block's height. */
  relayoutSoon(): void {
    if (this.frame) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      this.layout();
    });
  }

  /** Heights measured with other fonts no longer hold; guesses take their place until blocks are seen again. */
  textChanged(): void {
    this.metrics = undefined;
    const metrics = this.textMetrics();
    for (const record of this.records) {
      record.measured = false;
      record.height = estimateBlockHeight(record.html, metrics);
    }
    this.layout();
  }

  /**
   * The element with this id, brought into the page first if its block was
   * not; null when the rendering has none.
   */
  reveal(id: string): Element | null {
    const shown = anchorTarget(this.article, id);
    if (shown) return shown;
    const index = this.records.findIndex((record) => holdsId(record.html, id));
    if (index < 0) return null;
    this.layout({ record: this.records[index], into: 0 });
    return anchorTarget(this.article, id);
  }

  /**
   * Puts the blocks around the view in the page. With `anchor`, the view is
   * first moved so that block is seen where the anchor says.
   */
  layout(anchor?: ScrollAnchor): void {
    const visible = this.isVisible();
    if (visible) this.measureMounted();
    anchor ??= this.anchor();
    let offsets = blockOffsets(this.records);
    let broughtDiagrams = false;
    for (let round = 0; round < LAYOUT_ROUNDS; round++) {
      const articleTop = this.articleTop();
      const anchored = anchor && anchoredTop(this.records, offsets, anchor);
      const y = anchored ?? this.pane.scrollTop - articleTop;
      const [first, end] = this.windowAround(offsets, y);
      broughtDiagrams = this.mount(first, end, offsets) || broughtDiagrams;
      if (anchored !== undefined) this.scrollTo(articleTop + anchored);
      if (!visible || !this.measureMounted()) break;
      offsets = blockOffsets(this.records);
    }
    if (broughtDiagrams) this.onMounted();
  }

  private windowAround(offsets: Float64Array, y: number): [number, number] {
    const n = this.records.length;
    if (n <= this.wholeUpTo) return [0, n];
    const view = this.pane.clientHeight;
    const margin = Math.max(view, 400);
    return blocksBetween(offsets, y - margin, y + view + margin);
  }

  /** Makes the article hold exactly blocks [first, end); true when a block with diagrams came in. */
  private mount(first: number, end: number, offsets: Float64Array): boolean {
    const wanted = this.records.slice(first, end);
    const unbuilt = wanted.filter((record) => !record.shown);
    const built = buildBlocks(this.article.ownerDocument, unbuilt.map((record) => record.html));
    unbuilt.forEach((record, i) => (record.shown = built[i]));

    const keep = new Set(wanted);
    const before = new Set(this.mounted);
    for (const record of this.mounted) {
      if (keep.has(record)) continue;
      for (const node of record.shown!.nodes) node.parentNode?.removeChild(node);
    }
    let cursor = this.topSpacer.nextSibling;
    let broughtDiagrams = false;
    for (const record of wanted) {
      if (!before.has(record) && record.shown!.diagrams.length > 0) broughtDiagrams = true;
      for (const node of record.shown!.nodes) {
        if (node === cursor) cursor = cursor.nextSibling;
        else this.article.insertBefore(node, cursor);
      }
    }
    // Anything else between the spacers is not ours.
    while (cursor && cursor !== this.bottomSpacer) {
      const next: ChildNode | null = cursor.nextSibling;
      this.article.removeChild(cursor);
      cursor = next;
    }
    this.mounted = wanted;
    this.topSpacer.style.height = `${offsets[first]}px`;
    this.bottomSpacer.style.height = `${offsets[this.records.length] - offsets[end]}px`;
    return broughtDiagrams;
  }

  /**
   * Reads the heights of the blocks in the page from where they were laid
   * out; true when any differed from what was known. A block's height runs
   * from its first element to the next block's, margins between included.
   */
  private measureMounted(): boolean {
    let changed = false;
    let next = this.bottomSpacer.offsetTop;
    for (let i = this.mounted.length - 1; i >= 0; i--) {
      const record = this.mounted[i];
      const element = record.shown!.nodes.find((node): node is HTMLElement => node instanceof HTMLElement);
      const top = element ? element.offsetTop : next;
      const height = Math.max(next - top, 0);
      if (!record.measured || Math.abs(record.height - height) >= 1) changed = true;
      record.height = height;
      record.measured = true;
      next = top;
    }
    return changed;
  }

  private anchor(): ScrollAnchor | undefined {
    if (this.records.length === 0) return undefined;
    return anchorAt(this.records, blockOffsets(this.records), this.pane.scrollTop - this.articleTop());
  }

  /** Where the article starts in the pane's scrolled content. */
  private articleTop(): number {
    return this.article.getBoundingClientRect().top - this.pane.getBoundingClientRect().top - this.pane.clientTop + this.pane.scrollTop;
  }

  private scrollTo(top: number): void {
    if (Math.abs(this.pane.scrollTop - top) >= 1) this.pane.scrollTop = top;
  }

  private isVisible(): boolean {
    return this.pane.clientHeight > 0 && this.article.getClientRects().length > 0;
  }

  private textMetrics(): TextMetrics {
    if (!this.metrics) {
      const fontSize = parseFloat(getComputedStyle(this.article).fontSize) || 16;
      const width = this.article.clientWidth || 700;
      this.metrics = { fontSize, width };
    }
    return this.metrics;
  }

  private readonly onScroll = () => this.relayoutSoon();

  private readonly onResize = () => {
    const width = this.article.clientWidth;
    const height = this.pane.clientHeight;
    if (width === this.seenWidth && height === this.seenHeight) return;
    const widthChanged = width !== this.seenWidth;
    this.seenWidth = width;
    this.seenHeight = height;
    if (widthChanged && this.records.length > 0) this.textChanged();
    else this.relayoutSoon();
  };
}

/** Whether `next` has the same nodes as `shown`, down to each element's name and attributes. */
function sameShape(shown: readonly Node[], next: readonly Node[]): boolean {
  if (shown.length !== next.length) return false;
  return shown.every((node, i) => {
    const other = next[i];
    if (node.nodeType !== other.nodeType) return false;
    if (!(node instanceof Element)) return node.nodeType === Node.TEXT_NODE || node.nodeType === Node.COMMENT_NODE;
    const element = other as Element;
    if (node.tagName !== element.tagName || node.attributes.length !== element.attributes.length) return false;
    for (const attribute of Array.from(node.attributes)) {
      if (element.getAttribute(attribute.name) !== attribute.value) return false;
    }
    return true;
  });
}

function spacer(doc: Document): HTMLElement {
  const element = doc.createElement('div');
  element.className = 'preview-spacer';
  element.setAttribute('aria-hidden', 'true');
  return element;
}

/** Whether a block's HTML has an element with this id, as written or decoded (see `anchorTarget`). */
function holdsId(html: string, id: string): boolean {
  if (id === '') return false;
  const written = (value: string) => html.includes(`id="${escapeAttribute(value)}"`);
  if (written(id)) return true;
  try {
    const decoded = decodeURIComponent(id);
    return decoded !== id && written(decoded);
  } catch {
    return false;
  }
}

function escapeAttribute(value: string): string {
  return value.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}
