import { useEffect } from 'react';
import { rovingStop } from '../base/useRovingFocus';

/**
 * The window's parts in the order F6 visits them: each is found by `box`
 * (what holds the focus while the user is in it) and given the focus at
 * `target` within it. Document order is the visiting order, as the row lays
 * the left panes, the editor, the preview and the right pane out left to right.
 */
const regions: readonly { box: string; target: (box: HTMLElement) => HTMLElement | null }[] = [
  { box: '.toolbar', target: rovingStop },
  { box: '.tab-bar', target: rovingStop },
  { box: '.sidebar, .vault-pane, .outline-pane, .ai-pane', target: (box) => box },
  { box: '.editor-container', target: (box) => box.querySelector<HTMLElement>('.cm-content') },
  { box: '.preview-pane[role="region"]', target: (box) => box },
];

const boxSelector = regions.map((region) => region.box).join(', ');

function targetOf(box: HTMLElement): HTMLElement | null {
  return regions.find((region) => box.matches(region.box))?.target(box) ?? null;
}

/** The parts on screen now, in visiting order, each with where its focus goes. */
function shownRegions(): { box: HTMLElement; target: HTMLElement }[] {
  const shown = [];
  for (const box of document.querySelectorAll<HTMLElement>(boxSelector)) {
    const target = targetOf(box);
    if (target && box.getClientRects().length > 0) shown.push({ box, target });
  }
  return shown;
}

/** Moves the focus to the next part of the window (the previous with `backwards`), wrapping. */
export function cycleRegion(backwards: boolean): void {
  const shown = shownRegions();
  if (shown.length === 0) return;
  const at = document.activeElement;
  const current = shown.findIndex((region) => region.box.contains(at));
  const step = backwards ? -1 : 1;
  const next =
    current < 0 ? (backwards ? shown.length - 1 : 0) : (current + step + shown.length) % shown.length;
  shown[next].target.focus({ preventScroll: true });
}

/**
 * F6 and Shift+F6 move between the toolbar, the tab bar, the side panes on the
 * left, the editor, the preview and the side panes on the right. A modal
 * dialog or the palette keeps the keys: F6 does nothing while one is open.
 */
export function useRegionCycle(): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'F6' || event.ctrlKey || event.altKey || event.metaKey) return;
      if (document.querySelector('[aria-modal="true"]')) return;
      event.preventDefault();
      cycleRegion(event.shiftKey);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
