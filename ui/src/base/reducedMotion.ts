// One live query for the page's life; `matches` follows the desktop's setting.
let reducedMotion: MediaQueryList | undefined;

/**
 * How a scroll made in script that would glide should go: smoothly, or in one
 * jump while the desktop asks for reduced motion (the stylesheet's rule only
 * reaches scrolls that CSS decides).
 */
export function glideOrJump(): ScrollBehavior {
  reducedMotion ??= globalThis.matchMedia?.('(prefers-reduced-motion: reduce)');
  return reducedMotion?.matches ? 'instant' : 'smooth';
}
