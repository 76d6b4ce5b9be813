/**
 * Vertical scroll position as a ratio from 0 (top) to 1 (bottom); 0 when
 * everything fits. Clamped because fractional scroll offsets under page zoom
 * can land a hair past the scroll range.
 */
export function scrollRatio(scrollTop: number, scrollHeight: number, visibleHeight: number): number {
  const range = scrollHeight - visibleHeight;
  if (range <= 0) return 0;
  return Math.min(1, Math.max(0, scrollTop / range));
}
