import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { rowWindow } from './virtualWindow';

export interface VirtualListProps<T> {
  className: string;
  items: readonly T[];
  itemKey: (item: T) => string;
  /** What goes inside the row's `li`. */
  renderItem: (item: T) => ReactNode;
  /** A guess at the height of a row, until one has been measured. */
  rowHeight: number;
  /** When this changes, the list scrolls back to its top. */
  scrollKey?: unknown;
}

// Rows drawn beyond each edge of the view, so a quick scroll shows no gap.
const overscan = 10;

/**
 * A `ul` that draws only the rows near its view, however long the list: rows
 * share one height (measured from the first row drawn), and two spacer items
 * stand in for the rows above and below. Rows are keyed, so a row that stays
 * in view keeps its element when the list changes around it.
 */
export function VirtualList<T>({ className, items, itemKey, renderItem, rowHeight: guess, scrollKey }: VirtualListProps<T>) {
  const list = useRef<HTMLUListElement>(null);
  const [rowHeight, setRowHeight] = useState(guess);
  const [view, setView] = useState({ top: 0, height: typeof window === 'undefined' ? 800 : window.innerHeight });

  useLayoutEffect(() => {
    const element = list.current;
    if (!element) return;
    const measure = () => setView((old) => (old.height === element.clientHeight ? old : { ...old, height: element.clientHeight }));
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  useLayoutEffect(() => {
    const row = list.current?.querySelector(':scope > li:not(.virtual-spacer)');
    const height = row?.getBoundingClientRect().height;
    if (height && Math.abs(height - rowHeight) > 0.01) setRowHeight(height);
  });

  const firstRender = useRef(true);
  useLayoutEffect(() => {
    if (firstRender.current) {
      firstRender.current = false;
      return;
    }
    if (list.current) list.current.scrollTop = 0;
    setView((old) => (old.top === 0 ? old : { ...old, top: 0 }));
  }, [scrollKey]);

  const { first, last } = rowWindow(items.length, rowHeight, view.top, view.height, overscan);
  // Only a move to another row draws anything new.
  const onScroll = () => {
    const top = list.current?.scrollTop ?? 0;
    setView((old) => (Math.floor(old.top / rowHeight) === Math.floor(top / rowHeight) ? old : { ...old, top }));
  };

  return (
    <ul className={className} ref={list} onScroll={onScroll}>
      {first > 0 && <li className="virtual-spacer" aria-hidden style={{ height: first * rowHeight }} />}
      {items.slice(first, last).map((item) => (
        <li key={itemKey(item)}>{renderItem(item)}</li>
      ))}
      {last < items.length && <li className="virtual-spacer" aria-hidden style={{ height: (items.length - last) * rowHeight }} />}
    </ul>
  );
}
