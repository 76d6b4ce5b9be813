import { diagramPlaceholders } from './diagramFence';

/** One top-level block of the article as shown: its nodes and the diagram placeholders among them. */
export interface ShownBlock {
  nodes: Node[];
  diagrams: HTMLElement[];
}

/** Marks a new block that has to be built from its HTML. */
export const NEW_BLOCK = -1;

/**
 * How to turn the blocks of one rendering into those of the next. The first
 * `head` and last `tail` blocks stay as they are; each block in between is an
 * old block moved there (its old index) or NEW_BLOCK, built from the next
 * string of `added`. With `base` null nothing is kept: the patch builds the
 * whole article.
 */
export interface BlockPatch {
  base: number | null;
  head: number;
  tail: number;
  middle: number[];
  added: string[];
}

/**
 * For each new block, the index of an old block with the same HTML whose
 * nodes can stay, or NEW_BLOCK. Matching prefix and suffix come first (the
 * usual edit touches one place); in between, equal blocks are reused in order
 * of appearance, so a diagram that only moved keeps its drawing.
 */
export function planPatch(oldKeys: readonly string[], newKeys: readonly string[]): number[] {
  const plan = new Array<number>(newKeys.length).fill(NEW_BLOCK);
  let head = 0;
  while (head < oldKeys.length && head < newKeys.length && oldKeys[head] === newKeys[head]) {
    plan[head] = head;
    head++;
  }
  let oldTail = oldKeys.length;
  let newTail = newKeys.length;
  while (oldTail > head && newTail > head && oldKeys[oldTail - 1] === newKeys[newTail - 1]) {
    plan[--newTail] = --oldTail;
  }
  if (head === oldTail || head === newTail) return plan;

  const free = new Map<string, number[]>();
  for (let i = head; i < oldTail; i++) {
    const list = free.get(oldKeys[i]);
    if (list) list.push(i);
    else free.set(oldKeys[i], [i]);
  }
  for (let i = head; i < newTail; i++) {
    const list = free.get(newKeys[i]);
    if (list && list.length > 0) plan[i] = list.shift()!;
  }
  return plan;
}

/**
 * The patch from `oldKeys` (the blocks of rendering `base`) to `newKeys`; only
 * the changed stretch and the HTML of new blocks travel, which keeps what the
 * page's thread receives small however large the document is.
 */
export function describePatch(base: number | null, oldKeys: readonly string[], newKeys: readonly string[]): BlockPatch {
  if (base === null) {
    return { base, head: 0, tail: 0, middle: newKeys.map(() => NEW_BLOCK), added: [...newKeys] };
  }
  const plan = planPatch(oldKeys, newKeys);
  let head = 0;
  while (head < plan.length && plan[head] === head) head++;
  let tail = 0;
  while (
    tail < plan.length - head &&
    plan[plan.length - 1 - tail] === oldKeys.length - 1 - tail &&
    oldKeys.length - 1 - tail >= head
  ) {
    tail++;
  }
  const middle = plan.slice(head, plan.length - tail);
  const added = newKeys.slice(head, newKeys.length - tail).filter((_, i) => middle[i] === NEW_BLOCK);
  return { base, head, tail, middle, added };
}

/**
 * Parses all new blocks in one pass: each goes into its own `template`, whose
 * content the parser builds exactly as it would build the block on its own.
 */
export function buildBlocks(doc: Document, html: readonly string[]): ShownBlock[] {
  if (html.length === 0) return [];
  const holder = doc.createElement('template');
  holder.innerHTML = html.map((block) => `<template>${block}</template>`).join('');
  let parts = Array.from(holder.content.children) as HTMLTemplateElement[];
  if (parts.length !== html.length || !parts.every((part) => part instanceof HTMLTemplateElement)) {
    // Some block broke out of its template; build each one alone instead.
    parts = html.map((block) => {
      const single = doc.createElement('template');
      single.innerHTML = block;
      return single;
    });
  }
  return parts.map((part) => ({
    nodes: Array.from(part.content.childNodes),
    diagrams: diagramPlaceholders(part.content),
  }));
}
