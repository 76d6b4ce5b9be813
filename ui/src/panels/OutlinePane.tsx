import { memo, useCallback, useState } from 'react';
import type { TextEdit } from '../editor/editLog';
import { Icon } from '../base/Icon';
import type { OutlineEntry } from './outlineScan';
import { useOutline } from './useOutline';
import { VirtualList } from './VirtualList';
import './panes.css';
import './outline.css';

export interface OutlinePaneProps {
  open: boolean;
  /** The active document's text. */
  source: string;
  /**
   * How a text the editor handed out differs from an earlier one, when the
   * editor knows; a long text is then rescanned only there.
   */
  editBetween: (before: string, after: string) => TextEdit | undefined;
  /** Moves the editor to a 0-based line. */
  onJumpTo: (line: number) => void;
  /** In px. */
  width: number;
}

/** The headings of the active document; a click moves the editor to one. */
export const OutlinePane = memo(function OutlinePane({ open, source, editBetween, onJumpTo, width }: OutlinePaneProps) {
  const entries = useOutline(source, open, editBetween);
  const [highlighted, setHighlighted] = useState<string | null>(null);
  // The highlight stays on its heading while that heading's id lives, and
  // otherwise falls back to the first one.
  if (entries.length > 0 && !entries.some((entry) => entry.id === highlighted)) setHighlighted(entries[0].id);

  const pick = useCallback(
    (entry: OutlineEntry) => {
      setHighlighted(entry.id);
      onJumpTo(entry.line);
    },
    [onJumpTo],
  );

  if (!open) return null;
  return (
    <aside className="outline-pane" role="region" aria-label="Outline" tabIndex={-1} style={{ width }}>
      <div className="pane-header">
        <Icon name="outline" size={14} />
        {' Outline'}
        <span className="pane-count">{entries.length}</span>
      </div>
      {entries.length === 0 ? (
        <div className="pane-empty">Add headings (#, ##, ###) to see them here.</div>
      ) : (
        <OutlineList entries={entries} highlighted={highlighted} onPick={pick} />
      )}
    </aside>
  );
});

interface OutlineListProps {
  entries: OutlineEntry[];
  highlighted: string | null;
  onPick: (entry: OutlineEntry) => void;
}

/**
 * Past this many headings only the rows near the view are drawn. Every row
 * drawn costs its layout: a 10 MB document's 13,000 headings held the page
 * for seconds when its outline first showed, and a 50 MB one's for a minute.
 */
export const VIRTUAL_OUTLINE_FROM = 500;
/** The height of a row while the list is drawn in part (`.outline-list.virtual`); one height for every level. */
const virtualRowHeight = 32;

const OutlineList = memo(function OutlineList({ entries, highlighted, onPick }: OutlineListProps) {
  const row = (entry: OutlineEntry) => (
    <button
      className={`outline-item outline-level-${entry.level}${entry.id === highlighted ? ' active' : ''}`}
      title={entry.text}
      onClick={() => onPick(entry)}
    >
      <span className="outline-marker">{'#'.repeat(entry.level)}</span>
      <span className="outline-text">{entry.text}</span>
    </button>
  );
  if (entries.length >= VIRTUAL_OUTLINE_FROM) {
    return <VirtualList className="outline-list virtual" items={entries} itemKey={entryKey} renderItem={row} rowHeight={virtualRowHeight} />;
  }
  return (
    <ul className="outline-list">
      {entries.map((entry) => (
        <li key={entry.id}>{row(entry)}</li>
      ))}
    </ul>
  );
});

const entryKey = (entry: OutlineEntry) => entry.id;
