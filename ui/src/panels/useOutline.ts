import { useEffect, useMemo, useRef, useState } from 'react';
import { continueScan, scanHeadings, startScan, type HeadingScan, type OutlineEntry } from './outlineScan';

// Up to this many characters a scan costs well under a millisecond, so the
// outline follows every keystroke. Longer texts are scanned off the
// keystroke's path: in slices between frames, once typing rests.
const inlineLimit = 20_000;
// Longer than the editor's longest wait between two hand-outs of a long text
// while keys keep coming (half a second), so steady typing never starts a scan.
const restMs = 600;
const sliceMs = 4;

/** Whether two outlines would draw the same. */
export function sameOutline(a: readonly OutlineEntry[], b: readonly OutlineEntry[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    if (a[i].id !== b[i].id || a[i].text !== b[i].text || a[i].level !== b[i].level) return false;
  }
  return true;
}

const none: OutlineEntry[] = [];

/**
 * The headings of `source`, scanned while `open`. The list keeps its identity
 * while the headings stay the same, so typing in a paragraph redraws nothing.
 * A long text's entries may trail the text by a scan, but never show an older
 * text than the last one scanned.
 */
export function useOutline(source: string, open: boolean): OutlineEntry[] {
  const [scanned, setScanned] = useState<{ source: string; entries: OutlineEntry[] }>({ source: '', entries: none });
  const shown = useRef<OutlineEntry[]>(none);
  const lastChange = useRef(-Infinity);

  const inline = open && source.length <= inlineLimit;
  const inlineEntries = useMemo(() => (inline ? scanHeadings(source) : null), [inline, source]);

  useEffect(() => {
    if (!open || inline || scanned.source === source) return;
    // The first change after a quiet spell (a tab switch, the pane opening) is
    // scanned at once; changes that follow one another wait for a rest.
    const now = performance.now();
    const quiet = now - lastChange.current >= restMs;
    lastChange.current = now;
    let scan: HeadingScan | undefined;
    let timer: ReturnType<typeof setTimeout>;
    const slice = () => {
      scan ??= startScan(source);
      const stopAt = performance.now() + sliceMs;
      if (continueScan(scan, () => performance.now() > stopAt)) setScanned({ source, entries: scan.entries });
      else timer = setTimeout(slice, 0);
    };
    timer = setTimeout(slice, quiet ? 0 : restMs);
    return () => clearTimeout(timer);
  }, [open, inline, source, scanned.source]);

  const latest = inlineEntries ?? scanned.entries;
  if (latest !== shown.current && !sameOutline(latest, shown.current)) shown.current = latest;
  return shown.current;
}
