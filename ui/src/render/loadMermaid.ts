import type { Mermaid } from 'mermaid';

let loading: Promise<Mermaid> | undefined;

/**
 * The diagram library, fetched as its own chunk the first time a document has
 * a diagram. A failed load is forgotten so a later pass can try again.
 */
export function loadMermaid(): Promise<Mermaid> {
  loading ??= import('mermaid').then(
    (module) => module.default,
    (error: unknown) => {
      loading = undefined;
      throw error;
    },
  );
  return loading;
}
