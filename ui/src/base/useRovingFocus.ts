import { useLayoutEffect, useRef, type KeyboardEvent, type RefObject } from 'react';

const items = (box: HTMLElement, selector: string) =>
  [...box.querySelectorAll<HTMLElement>(selector)].filter((item) => !item.hasAttribute('disabled'));

/**
 * One Tab stop for a whole bar: the arrow keys, Home and End move the focus
 * among its items (those matching `selector`), and Tab leaves the bar at once.
 * The keys come back in at the item matching `current` when there is one (the
 * selected tab), else at the item last moved to, else at the first. The
 * items' `tabindex` is written here after every render, so React must not set
 * it. Give the bar `ref` and `onKeyDown`.
 */
export function useRovingFocus<T extends HTMLElement>(selector: string, current?: string) {
  const ref = useRef<T>(null);
  const last = useRef<HTMLElement | null>(null);

  useLayoutEffect(() => {
    const box = ref.current;
    if (!box) return;
    const all = items(box, selector);
    const preferred = current ? box.querySelector<HTMLElement>(current) : null;
    // The last focused item keeps the stop while it is there; a selected tab
    // that changed by other means takes it back.
    const kept = last.current && all.includes(last.current) && !preferred ? last.current : null;
    const stop = kept ?? (preferred && all.includes(preferred) ? preferred : all[0]);
    // Writing the attribute, even unchanged, restyles the item and its icon;
    // the bars render again on every key typed.
    for (const item of all) {
      // The attribute, not the property: a button's is 0 with none written,
      // and `rovingStop` finds the stop by the attribute.
      const wanted = item === stop ? '0' : '-1';
      if (item.getAttribute('tabindex') !== wanted) item.setAttribute('tabindex', wanted);
    }
  });

  const onKeyDown = (event: KeyboardEvent) => {
    const box = ref.current;
    if (!box || event.ctrlKey || event.altKey || event.metaKey) return;
    const all = items(box, selector);
    const at = all.indexOf(event.target as HTMLElement);
    if (at < 0) return;
    let next: number;
    switch (event.key) {
      case 'ArrowRight':
        next = (at + 1) % all.length;
        break;
      case 'ArrowLeft':
        next = (at - 1 + all.length) % all.length;
        break;
      case 'Home':
        next = 0;
        break;
      case 'End':
        next = all.length - 1;
        break;
      default:
        return;
    }
    event.preventDefault();
    for (const item of all) item.tabIndex = -1;
    all[next].tabIndex = 0;
    last.current = all[next];
    all[next].focus();
  };

  return { ref: ref as RefObject<T>, onKeyDown };
}

/** The item of a bar given to `useRovingFocus` that Tab reaches, where the keys come back in. */
export function rovingStop(box: Element | null): HTMLElement | null {
  return box?.querySelector<HTMLElement>('[tabindex="0"]') ?? null;
}
