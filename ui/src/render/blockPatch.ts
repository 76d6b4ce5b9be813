/** One top-level block of the article: the HTML it was made from and the nodes it became. */
export interface ShownBlock {
  key: string;
  nodes: Node[];
}

/** Marks a new block that has to be built from its HTML. */
export const NEW_BLOCK = -1;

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
 * Brings the article's children in line with `newKeys`, touching only blocks
 * whose HTML changed. Returns the new block list and whether the DOM changed.
 */
export function patchBlocks(
  article: HTMLElement,
  shown: readonly ShownBlock[],
  newKeys: readonly string[],
): { blocks: ShownBlock[]; changed: boolean } {
  const plan = planPatch(
    shown.map((b) => b.key),
    newKeys,
  );
  const kept = new Set(plan);
  let changed = shown.length !== newKeys.length;
  shown.forEach((block, i) => {
    if (kept.has(i)) return;
    changed = true;
    for (const node of block.nodes) node.parentNode?.removeChild(node);
  });

  const built = buildBlocks(article.ownerDocument, newKeys.filter((_, i) => plan[i] === NEW_BLOCK));
  let builtIndex = 0;
  const blocks = newKeys.map((key, i) =>
    plan[i] === NEW_BLOCK ? { key, nodes: built[builtIndex++] } : { key, nodes: shown[plan[i]].nodes },
  );

  // Walk the article once: nodes already in place stay, everything else is
  // gathered into a fragment and inserted in one go before the next kept node.
  let cursor = article.firstChild;
  let batch: DocumentFragment | undefined;
  const flush = () => {
    if (!batch) return;
    article.insertBefore(batch, cursor);
    batch = undefined;
    changed = true;
  };
  for (const block of blocks) {
    for (const node of block.nodes) {
      if (node === cursor) {
        flush();
        cursor = cursor.nextSibling;
      } else {
        (batch ??= article.ownerDocument.createDocumentFragment()).appendChild(node);
      }
    }
  }
  flush();
  // Anything after the last block is not ours to keep.
  while (cursor) {
    const next = cursor.nextSibling;
    article.removeChild(cursor);
    cursor = next;
    changed = true;
  }
  return { blocks, changed };
}

/**
 * Parses all new blocks in one pass: each goes into its own `template`, whose
 * content the parser builds exactly as it would build the block on its own.
 */
function buildBlocks(doc: Document, keys: readonly string[]): Node[][] {
  if (keys.length === 0) return [];
  const holder = doc.createElement('template');
  holder.innerHTML = keys.map((key) => `<template>${key}</template>`).join('');
  const parts = Array.from(holder.content.children) as HTMLTemplateElement[];
  if (parts.length === keys.length && parts.every((p) => p instanceof HTMLTemplateElement)) {
    return parts.map((part) => Array.from(part.content.childNodes));
  }
  // Some block broke out of its template; build each one alone instead.
  return keys.map((key) => {
    const single = doc.createElement('template');
    single.innerHTML = key;
    return Array.from(single.content.childNodes);
  });
}
