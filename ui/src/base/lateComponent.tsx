import { useEffect, useState, type ComponentType } from 'react';

export interface LateComponent<P extends object> {
  (props: P): JSX.Element | null;
  /** Fetches the code now; resolves once it is in (or failed, to be tried again when wanted). */
  load(): Promise<void>;
}

/**
 * A component whose code is fetched apart from the start-up script: it draws
 * nothing until its code is in, fetched when `wanted` says its props need it
 * on screen (an open dialog, say) or when `load` is called. Once in, it
 * stands for the component itself, open or closed, and is drawn in the same
 * render as its props ask for it, so a key pressed right after opening it
 * finds it there.
 *
 * Unlike React.lazy it never suspends: a closed pane whose code is still on
 * its way is simply not there, and nothing around it is held back.
 */
export function lateComponent<P extends object>(
  fetchCode: () => Promise<ComponentType<P>>,
  wanted: (props: P) => boolean,
): LateComponent<P> {
  let loaded: ComponentType<P> | undefined;
  let loading: Promise<void> | undefined;
  // Drawn instances waiting for the code, told when it is in.
  const waiting = new Set<() => void>();
  const load = () =>
    (loading ??= fetchCode().then(
      (component) => {
        loaded = component;
        for (const wake of [...waiting]) wake();
      },
      () => {
        // A fetch that failed is tried again the next time the component is wanted.
        loading = undefined;
      },
    ));

  function Late(props: P) {
    const [, arrived] = useState(0);
    const want = wanted(props);
    useEffect(() => {
      if (loaded) return;
      const wake = () => arrived((n) => n + 1);
      waiting.add(wake);
      if (want) void load();
      return () => {
        waiting.delete(wake);
      };
    }, [want]);
    const Component = loaded;
    return Component ? <Component {...props} /> : null;
  }
  return Object.assign(Late, { load });
}
