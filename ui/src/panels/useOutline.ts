import { useEffect, useRef, useState } from 'react';
import type { TextEdit } from '../editor/editLog';
import {
  continueScan,
  finishScan,
  scanOutline,
  startScan,
  updateScan,
  type HeadingScan,
  type Outline,
  type OutlineEntry,
} from './outlineScan';

// Up to this many characters a whole scan costs well under a millisecond, so
// the outline follows every text as it renders.
const inlineLimit = 20_000;
// A longer text the editor changed is rescanned only around the change, which
// costs as little; it too is done as it renders, unless it runs past this
// (a fence opened or closed changes every line after it).
const inlineMs = 1;
// Longer scans go on in slices between frames, and wait until typing rests:
// longer than the editor's longest wait between two hand-outs of a long text
// while keys keep coming (half a second), so steady typing never starts one.
const restMs = 600;
const sliceMs = 4;

/** Whether two outlines would draw the same. */
function sameOutline(a: readonly OutlineEntry[], b: readonly OutlineEntry[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    if (a[i].id !== b[i].id || a[i].text !== b[i].text || a[i].level !== b[i].level) return false;
  }
  return true;
}

const empty: Outline = scanOutline('');

interface OutlineState {
  /** The outline of the newest text scanned to its end. */
  outline: Outline;
  /** The scan of a newer text, still going on. */
  pending?: HeadingScan;
}

/** The outline `scan` gives, keeping the entry list of `before` when the headings are the same. */
function finished(scan: HeadingScan, before: Outline): Outline {
  const outline = finishScan(scan);
  // An update has already kept the list if it could.
  if (scan.update || !sameOutline(outline.entries, before.entries)) return outline;
  return { ...outline, entries: before.entries };
}

/**
 * The headings of `source`, scanned while `open`. The list keeps its identity
 * while the headings stay the same, so typing in a paragraph redraws nothing.
 * A long text's entries may trail the text by a scan, but never show an older
 * text than the last one scanned. `editBetween` asks the editor the text comes
 * from how a text it handed out differs from the one scanned before.
 */
export function useOutline(
  source: string,
  open: boolean,
  editBetween: (before: string, after: string) => TextEdit | undefined,
): OutlineEntry[] {
  const state = useRef<OutlineState>({ outline: empty });
  const [, setScansDone] = useState(0);
  const lastChange = useRef(-Infinity);

  // Worked out as the pane renders, the way a memo of `source` would be: the
  // state only ever moves on to the text being rendered.
  const current = state.current;
  if (open && source !== current.outline.source && current.pending?.source !== source) {
    const { outline } = current;
    const edit = editBetween(outline.source, source);
    const scan = edit ? updateScan(outline, source, edit) : startScan(source);
    const whole = source.length <= inlineLimit;
    let done = false;
    if (whole) {
      done = continueScan(scan);
    } else if (edit) {
      const stopAt = performance.now() + inlineMs;
      done = continueScan(scan, () => performance.now() > stopAt);
    }
    state.current = done ? { outline: finished(scan, outline) } : { outline, pending: scan };
  }

  useEffect(() => {
    if (!open) return;
    // The first change after a quiet spell (a tab switch, the pane opening) is
    // scanned at once; changes that follow one another wait for a rest.
    const now = performance.now();
    const quiet = now - lastChange.current >= restMs;
    lastChange.current = now;
    const scan = state.current.pending;
    if (!scan || scan.source !== source) return;
    let timer: ReturnType<typeof setTimeout>;
    const slice = () => {
      const stopAt = performance.now() + sliceMs;
      if (!continueScan(scan, () => performance.now() > stopAt)) {
        timer = setTimeout(slice, 0);
        return;
      }
      // A newer text may have been rendered since; then this scan is no longer wanted.
      if (state.current.pending !== scan) return;
      state.current = { outline: finished(scan, state.current.outline) };
      setScansDone((n) => n + 1);
    };
    timer = setTimeout(slice, quiet ? 0 : restMs);
    return () => clearTimeout(timer);
  }, [open, source]);

  return state.current.outline.entries;
}
