/** The rows of a long list that are drawn: from `first` up to, not including, `last`. */
export interface RowWindow {
  first: number;
  last: number;
}

/**
 * The rows within `overscan` rows of the view, for a list of `count` rows of
 * one height scrolled to `scrollTop` in a view `viewHeight` high.
 */
export function rowWindow(count: number, rowHeight: number, scrollTop: number, viewHeight: number, overscan: number): RowWindow {
  const clamp = (row: number) => Math.min(Math.max(row, 0), count);
  const height = Math.max(rowHeight, 1);
  return {
    first: clamp(Math.floor(scrollTop / height) - overscan),
    last: clamp(Math.ceil((scrollTop + viewHeight) / height) + overscan),
  };
}
