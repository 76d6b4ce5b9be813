import type { Mermaid } from 'mermaid';

let pending: Promise<Mermaid> | undefined;

/**
 * The diagram library, fetched the first time a document needs it; later
 * calls share the same module. A failed fetch is forgotten so a later export
 * can try again.
 */
export function loadMermaid(): Promise<Mermaid> {
  pending ??= import('mermaid').then(
    (module) => module.default,
    (failure: unknown) => {
      pending = undefined;
      throw failure;
    },
  );
  return pending;
}
