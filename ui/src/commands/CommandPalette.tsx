import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { flushSync } from 'react-dom';
import type { Command } from './commandList';
import { filterCommands } from './paletteFilter';
import { Icon } from '../base/Icon';
import { Backdrop } from '../base/Modal';
import { useFocusReturn } from '../base/useFocusReturn';
import './palette.css';

export interface CommandPaletteProps {
  open: boolean;
  commands: Command[];
  onClose: () => void;
}

/** The searchable list of every command; draws nothing while closed. */
export function CommandPalette({ open, commands, onClose }: CommandPaletteProps) {
  // Mounting the panel afresh at each opening resets its query and selection.
  return open ? <PalettePanel commands={commands} onClose={onClose} /> : null;
}

const listId = 'cmd-palette-list';
const optionId = (index: number) => `cmd-palette-option-${index}`;

function PalettePanel({ commands, onClose }: Omit<CommandPaletteProps, 'open'>) {
  const [query, setQuery] = useState('');
  const [selected, setSelected] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const results = useMemo(() => filterCommands(commands, query), [commands, query]);
  useFocusReturn();

  useEffect(() => input.current?.focus(), []);

  useEffect(() => {
    const row = list.current?.children[selected];
    if (row instanceof HTMLElement) row.scrollIntoView({ block: 'nearest' });
  }, [selected]);

  // The palette leaves the page before the command runs, so a command that
  // asks with a blocking confirmation box does not show it over the palette.
  const runCommand = (command: Command | undefined) => {
    flushSync(onClose);
    command?.run();
  };

  // On the whole panel, so Escape closes it wherever in it the focus is.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    switch (event.key) {
      case 'ArrowDown':
        event.preventDefault();
        setSelected((i) => Math.max(0, Math.min(i + 1, results.length - 1)));
        break;
      case 'ArrowUp':
        event.preventDefault();
        setSelected((i) => Math.max(i - 1, 0));
        break;
      case 'Enter':
        event.preventDefault();
        // With no result there is nothing to run, and the query may still be mended.
        if (results.length > 0) runCommand(results[selected]);
        break;
      case 'Escape':
        event.preventDefault();
        onClose();
        break;
      case 'Tab':
        // The focus stays in the query field while the palette is open; the
        // rows are chosen with the arrows, and the page behind is not reachable.
        event.preventDefault();
        input.current?.focus();
        break;
    }
  };

  // A press anywhere in the panel but the field would take the focus out of
  // it (to the page's body), where the palette's keys no longer arrive.
  const keepFocusInField = (event: MouseEvent) => {
    if (event.target !== input.current) event.preventDefault();
  };

  return (
    <Backdrop onClose={onClose}>
      <div
        className="cmd-palette"
        role="dialog"
        aria-modal="true"
        aria-label="Command palette"
        onKeyDown={onKeyDown}
        onMouseDown={keepFocusInField}
      >
        <div className="cmd-input-wrap">
          <Icon name="search" size={16} />
          <input
            ref={input}
            className="cmd-input"
            role="combobox"
            aria-label="Command"
            aria-expanded={results.length > 0}
            aria-controls={listId}
            aria-autocomplete="list"
            aria-activedescendant={results.length > 0 ? optionId(selected) : undefined}
            placeholder="Type a command…"
            value={query}
            spellCheck={false}
            onChange={(event) => {
              setQuery(event.target.value);
              setSelected(0);
            }}
          />
          <kbd>Esc</kbd>
        </div>
        {results.length === 0 ? (
          <div className="cmd-empty">No matching commands.</div>
        ) : (
          <div className="cmd-list" ref={list} role="listbox" id={listId} aria-label="Commands">
            {results.map((command, i) => (
              <div
                key={command.id}
                id={optionId(i)}
                className={i === selected ? 'cmd-item active' : 'cmd-item'}
                role="option"
                aria-selected={i === selected}
                data-command={command.id}
                onMouseMove={() => i !== selected && setSelected(i)}
                onClick={() => runCommand(command)}
              >
                {command.icon ? <Icon name={command.icon} size={14} /> : <Icon name="circle" size={10} />}
                <span className="cmd-label">
                  <span className="cmd-group">{command.group}:</span> {command.label}
                </span>
                {command.shortcut && <kbd className="cmd-shortcut">{command.shortcut}</kbd>}
              </div>
            ))}
          </div>
        )}
      </div>
    </Backdrop>
  );
}
