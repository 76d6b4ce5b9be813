import { useRef, type KeyboardEvent, type PointerEvent } from 'react';
import type { PaneHandleState } from './usePaneLayout';

export interface PaneHandleProps extends PaneHandleState {
  /** The accessible name, e.g. "Resize Vault". */
  label: string;
  /** The side of the handle its pane lies on. */
  pane: 'left' | 'right';
}

/** Pixels an arrow key moves the handle; with Shift, four times as far. */
const keyStep = 16;

/**
 * The inner edge of a side pane, dragged to change the pane's width, or moved
 * with the arrow keys once it has the focus. Takes no room in the row: it
 * straddles the pane's border.
 */
export function PaneHandle({ label, pane, width, min, max, onResize, onResizeEnd }: PaneHandleProps) {
  const grip = useRef<{ pointer: number; x: number; width: number } | null>(null);
  // Moving right widens a pane on the left and narrows one on the right.
  const outward = pane === 'left' ? 1 : -1;

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    // No text selection, and no focus stolen from the editor by a drag.
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    grip.current = { pointer: event.pointerId, x: event.clientX, width };
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const held = grip.current;
    if (held?.pointer !== event.pointerId) return;
    onResize(held.width + outward * (event.clientX - held.x));
  };
  const release = (event: PointerEvent<HTMLDivElement>) => {
    if (grip.current?.pointer !== event.pointerId) return;
    grip.current = null;
    onResizeEnd();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = event.shiftKey ? 4 * keyStep : keyStep;
    const moves: Record<string, number> = {
      ArrowLeft: width - outward * step,
      ArrowRight: width + outward * step,
      Home: min,
      End: max,
    };
    if (!(event.key in moves)) return;
    event.preventDefault();
    onResize(moves[event.key]);
  };
  // A held arrow key repeats; the width is stored once it is let go.
  const onKeyUp = (event: KeyboardEvent<HTMLDivElement>) => {
    if (['ArrowLeft', 'ArrowRight', 'Home', 'End'].includes(event.key)) onResizeEnd();
  };

  return (
    <div
      className={`pane-handle pane-handle-${pane}`}
      role="separator"
      aria-orientation="vertical"
      aria-label={label}
      aria-valuenow={width}
      aria-valuemin={min}
      aria-valuemax={max}
      tabIndex={0}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={release}
      onPointerCancel={release}
      onLostPointerCapture={release}
      onKeyDown={onKeyDown}
      onKeyUp={onKeyUp}
    />
  );
}
