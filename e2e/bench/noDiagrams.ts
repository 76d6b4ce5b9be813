// The benchmark documents have no diagrams, so the diagram library is never
// loaded; standing in for it keeps the bundle small.
export function loadMermaid(): Promise<never> {
  return Promise.reject(new Error('no diagram library in the benchmark bundle'));
}
