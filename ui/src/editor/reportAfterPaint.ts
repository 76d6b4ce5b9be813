// Reports of changes that wait for the keystroke to be painted, and the way
// to have them all made at once before anything reads the text.

const waiting = new Set<() => void>();

/**
 * Runs `report` once the next frame has been painted; asking again before
 * then changes nothing, so a burst of keys costs one report.
 */
export function reportAfterPaint(report: () => void): void {
  if (waiting.has(report)) return;
  waiting.add(report);
  const run = () => {
    if (waiting.delete(report)) report();
  };
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(run, 0));
  else setTimeout(run, 0);
}

/** Forgets a report that is no longer wanted. */
export function dropReport(report: () => void): void {
  waiting.delete(report);
}

/** Makes every waiting report now, so whoever reads the text next reads all of it. */
export function flushReports(): void {
  for (const report of [...waiting]) {
    waiting.delete(report);
    report();
  }
}
