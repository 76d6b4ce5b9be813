import { useCallback, useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import type { Settings, ViewMode } from '../settings/settings';
import {
  clampDrag,
  dragLimit,
  fitLayout,
  paneWidthField,
  paneWidthLimits,
  sidePaneIds,
  type LayoutInput,
  type SidePaneId,
} from './paneLayout';

export interface PaneLayoutOptions {
  /** The work row, whose width is measured. */
  row: RefObject<HTMLElement | null>;
  viewMode: ViewMode;
  focusMode: boolean;
  /** Which panes the user has open. */
  open: Readonly<Record<SidePaneId, boolean>>;
  settings: Settings;
  /** Change settings: a dragged width is stored when the drag ends. */
  onChange: (record: Settings) => void;
}

/** What a pane's handle needs: the width it moves, its bounds and where it reports. */
export interface PaneHandleState {
  width: number;
  min: number;
  max: number;
  onResize: (width: number) => void;
  onResizeEnd: () => void;
}

export interface PaneLayout {
  /** Whether the split's preview shows; false when it has yielded to the editor. */
  preview: boolean;
  /** Whether an open pane is drawn (it may have yielded for room). */
  shown: Readonly<Record<SidePaneId, boolean>>;
  /** The width each pane is drawn at. */
  width: Readonly<Record<SidePaneId, number>>;
  handle: (id: SidePaneId) => PaneHandleState;
}

interface Drag {
  id: SidePaneId;
  width: number;
  /** Fixed when the drag starts: growing this pane must not squeeze the others. */
  limit: number;
}

/**
 * The work row's layout for the window's width, measured when the window
 * resizes and never per keystroke, and the drags of the panes' handles. A
 * drag shows at once and is stored once, when it ends.
 */
export function usePaneLayout({ row, viewMode, focusMode, open, settings, onChange }: PaneLayoutOptions): PaneLayout {
  const [rowWidth, setRowWidth] = useState(() => window.innerWidth);
  const [drag, setDrag] = useState<Drag | null>(null);

  useLayoutEffect(() => {
    const element = row.current;
    if (!element) return;
    setRowWidth(element.getBoundingClientRect().width);
    const observer = new ResizeObserver((entries) => setRowWidth(entries[entries.length - 1].contentRect.width));
    observer.observe(element);
    return () => observer.disconnect();
  }, [row]);

  const { recent, vault, outline, ai } = open;
  const { editorFontFamily, editorFontSize, previewFontFamily, previewFontSize } = settings;
  const requested = (id: SidePaneId) => (drag?.id === id ? drag.width : (settings[paneWidthField[id]] as number));
  const [recentWidth, vaultWidth, outlineWidth, aiWidth] = sidePaneIds.map(requested);
  const input: LayoutInput = useMemo(() => {
    const wanted: Record<SidePaneId, number> = { recent: recentWidth, vault: vaultWidth, outline: outlineWidth, ai: aiWidth };
    const flags: Record<SidePaneId, boolean> = { recent, vault, outline, ai };
    return {
      width: rowWidth,
      // Focus mode shows the editor alone, whatever the view.
      viewMode: focusMode ? 'editor' : viewMode,
      panes: focusMode ? [] : sidePaneIds.filter((id) => flags[id]).map((id) => ({ id, width: wanted[id] })),
      editorFont: { family: editorFontFamily, size: editorFontSize },
      previewFont: { family: previewFontFamily, size: previewFontSize },
    };
  }, [
    rowWidth,
    focusMode,
    viewMode,
    recent,
    vault,
    outline,
    ai,
    recentWidth,
    vaultWidth,
    outlineWidth,
    aiWidth,
    editorFontFamily,
    editorFontSize,
    previewFontFamily,
    previewFontSize,
  ]);
  const layout = useMemo(() => fitLayout(input), [input]);

  // Read by the handles' callbacks, which keep their identity across drags.
  const latest = useRef({ input, drag, settings, onChange });
  latest.current = { input, drag, settings, onChange };

  const resize = useCallback((id: SidePaneId, width: number) => {
    const { input: now, drag: current } = latest.current;
    const limit = current?.id === id ? current.limit : dragLimit(now, id);
    setDrag({ id, width: clampDrag(width, limit), limit });
  }, []);
  const resizeEnd = useCallback(() => {
    const { drag: current, settings: record, onChange: change } = latest.current;
    setDrag(null);
    if (!current) return;
    const field = paneWidthField[current.id];
    if (record[field] !== current.width) change({ ...record, [field]: current.width });
  }, []);
  const handlers = useMemo(
    () =>
      Object.fromEntries(
        sidePaneIds.map((id) => [id, { onResize: (width: number) => resize(id, width), onResizeEnd: resizeEnd }]),
      ) as Record<SidePaneId, Pick<PaneHandleState, 'onResize' | 'onResizeEnd'>>,
    [resize, resizeEnd],
  );

  const shown = Object.fromEntries(sidePaneIds.map((id) => [id, layout.panes[id] !== undefined])) as Record<SidePaneId, boolean>;
  const width = Object.fromEntries(sidePaneIds.map((id) => [id, layout.panes[id] ?? requested(id)])) as Record<SidePaneId, number>;
  return {
    preview: layout.preview,
    shown,
    width,
    handle: (id) => ({
      width: width[id],
      min: paneWidthLimits.min,
      max: drag?.id === id ? drag.limit : dragLimit(input, id),
      ...handlers[id],
    }),
  };
}
