import { memo, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import type { EditorView } from '@codemirror/view';
import { findNext, findPrevious, replaceAll, replaceNext, SearchQuery, setSearchQuery } from '@codemirror/search';
import { Icon } from '../base/Icon';
import { onDocumentChange } from './documentChanges';
import type { FindPanelState, FindPanelStore } from './findPanelState';
import { countLabel, MatchCounter } from './matchCount';
import { useCoverClearance } from './useCoverClearance';
import './findPanel.css';

export interface FindPanelProps {
  open: boolean;
  /** The active editor's view, or null while there is none. */
  view: EditorView | null;
  onClose: () => void;
  /** The texts and options, kept by the workspace between openings. */
  store: FindPanelStore;
  /** Changes on every request to find, so the field takes the focus even when the panel is already open. */
  focusRequest?: number;
}

type Command = (view: EditorView) => boolean;

/**
 * The floating find and replace box over the editor. It searches nothing
 * itself: its query goes to the editor's own search (also while the box is
 * closed, so F3 and Ctrl+G step through it), and its buttons run the search
 * commands on the active editor. Only the count is its own.
 */
export const FindPanel = memo(function FindPanel({ open, view, onClose, store, focusRequest = 0 }: FindPanelProps) {
  const [state, update] = store;
  const { find, replace, replaceShown, matchCase, wholeWord, regexp } = state;
  const findField = useRef<HTMLInputElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const [count, setCount] = useState(0);
  const [counter] = useState(() => new MatchCounter(setCount));

  useEffect(() => {
    if (!view) return;
    const query = new SearchQuery({ search: find, replace, caseSensitive: matchCase, regexp, wholeWord });
    view.dispatch({ effects: setSearchQuery.of(query) });
  }, [view, find, replace, matchCase, wholeWord, regexp]);

  // Counted only while shown: a closed panel costs typing nothing.
  useEffect(() => {
    if (!open) return;
    counter.count(view?.state.doc ?? null, { search: find, caseSensitive: matchCase, wholeWord, regexp });
    const stop = view
      ? onDocumentChange(view, (change) => counter.changed(change.startState.doc, change.state.doc, change.changes))
      : undefined;
    return () => {
      stop?.();
      counter.dispose();
    };
  }, [open, view, counter, find, matchCase, wholeWord, regexp]);

  // At once, not after a delay: Ctrl+F has just put the focus in the editor
  // library's own search field, and a letter typed in the meantime went there
  // and was lost from this one.
  useLayoutEffect(() => {
    if (!open) return;
    findField.current?.focus();
    findField.current?.select();
  }, [open, focusRequest]);

  useCoverClearance(panel, view, open);

  if (!open) return null;

  const run = (command: Command) => {
    if (view) command(view);
  };
  const onFieldKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      run(event.shiftKey ? findPrevious : findNext);
    } else if (event.key === 'Escape') {
      onClose();
    }
  };
  const toggle = (option: keyof Pick<FindPanelState, 'matchCase' | 'wholeWord' | 'regexp'>) => (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    update({ [option]: !state[option] });
  };
  // Pressing a button leaves the focus in the field the user is typing in.
  const keepFocus = (event: MouseEvent) => event.preventDefault();

  return (
    <div className="find-panel" ref={panel} role="search" aria-label="Find and replace" onMouseDown={keepFocus}>
      <div className="find-row">
        <button
          type="button"
          className="find-arrow"
          title={replaceShown ? 'Hide replace' : 'Show replace'}
          aria-label={replaceShown ? 'Hide replace' : 'Show replace'}
          aria-expanded={replaceShown}
          onClick={() => update({ replaceShown: !replaceShown })}
        >
          <Icon name={replaceShown ? 'chevron-down' : 'chevron-right'} size={12} />
        </button>
        <input
          ref={findField}
          className="find-input"
          aria-label="Find"
          placeholder="Find"
          value={find}
          spellCheck={false}
          onChange={(event) => update({ find: event.target.value })}
          onKeyDown={onFieldKey}
          onMouseDown={(event) => event.stopPropagation()}
        />
        <span className="find-count" aria-live="polite">{countLabel(find, count)}</span>
        <button type="button" className={flagClass(matchCase)} title="Match case" aria-label="Match case" aria-pressed={matchCase} onClick={toggle('matchCase')}>
          Aa
        </button>
        <button type="button" className={flagClass(wholeWord)} title="Whole word" aria-label="Whole word" aria-pressed={wholeWord} onClick={toggle('wholeWord')}>
          ⟦W⟧
        </button>
        <button type="button" className={flagClass(regexp)} title="Regex" aria-label="Regex" aria-pressed={regexp} onClick={toggle('regexp')}>
          .*
        </button>
        <button
          type="button"
          className="find-step"
          title="Previous (Shift+Enter)"
          aria-label="Previous"
          onClick={() => run(findPrevious)}
        >
          <Icon name="chevron-right" size={14} className="find-previous-icon" />
        </button>
        <button type="button" className="find-step" title="Next (Enter)" aria-label="Next" onClick={() => run(findNext)}>
          <Icon name="chevron-right" size={14} />
        </button>
        <button type="button" className="find-step" title="Close (Esc)" aria-label="Close" onClick={onClose}>
          <Icon name="x" size={14} />
        </button>
      </div>
      {replaceShown && (
        <div className="find-row">
          <span className="find-arrow" />
          <input
            className="find-input"
            aria-label="Replace"
            placeholder="Replace"
            value={replace}
            spellCheck={false}
            onChange={(event) => update({ replace: event.target.value })}
            onKeyDown={onFieldKey}
            onMouseDown={(event) => event.stopPropagation()}
          />
          <button type="button" className="find-action" title="Replace next" onClick={() => run(replaceNext)}>
            Replace
          </button>
          <button type="button" className="find-action" title="Replace all" aria-label="Replace all" onClick={() => run(replaceAll)}>
            All
          </button>
        </div>
      )}
    </div>
  );
});

const flagClass = (on: boolean) => (on ? 'find-flag active' : 'find-flag');
