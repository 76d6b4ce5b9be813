import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { Icon } from '../base/Icon';
import { filterSlashCommands, type SlashCommand } from './slashCommands';
import type { SlashMenuPosition } from './slashTrigger';
import { useLatest } from './useLatest';
import './slashMenu.css';

export interface SlashMenuProps {
  open: boolean;
  query: string;
  position: SlashMenuPosition | null;
  onSelect: (entry: SlashCommand) => void;
  onClose: () => void;
}

/** Least distance kept between the menu and the window's edges, in pixels. */
const windowMargin = 8;

/**
 * The insert menu under the cursor. Its keys are caught on the window before
 * the editor sees them; their default is cancelled (which the editor honours)
 * but they travel on, so the workspace's Escape still works.
 */
export function SlashMenu({ open, query, position, onSelect, onClose }: SlashMenuProps) {
  const entries = useMemo(() => filterSlashCommands(query), [query]);
  const [highlight, setHighlight] = useState(0);
  const [highlightQuery, setHighlightQuery] = useState(query);
  if (highlightQuery !== query) {
    setHighlightQuery(query);
    setHighlight(0);
  }
  const shown = open && position !== null && entries.length > 0;
  const menu = useRef<HTMLDivElement>(null);
  const latest = useLatest({ entries, highlight, onSelect, onClose });

  useEffect(() => {
    if (!shown) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.isComposing || event.ctrlKey || event.metaKey || event.altKey) return;
      const { entries, highlight, onSelect, onClose } = latest.current;
      switch (event.key) {
        case 'ArrowDown':
          event.preventDefault();
          setHighlight(Math.min(highlight + 1, entries.length - 1));
          break;
        case 'ArrowUp':
          event.preventDefault();
          setHighlight(Math.max(highlight - 1, 0));
          break;
        case 'Enter':
        case 'Tab': {
          const entry = entries[highlight];
          if (!entry) return;
          event.preventDefault();
          onSelect(entry);
          break;
        }
        case 'Escape':
          event.preventDefault();
          onClose();
          break;
      }
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, [shown, latest]);

  // Under the cursor, unless that would leave the window: then above the
  // line, and shifted left as far as it takes. Layout sizes, not the
  // bounding box, since the entry animation moves the box.
  useLayoutEffect(() => {
    const element = menu.current;
    if (!element || !position) return;
    const { innerWidth, innerHeight } = window;
    const width = element.offsetWidth;
    const height = element.offsetHeight;
    let top = position.y;
    const above = position.aboveY;
    if (top + height > innerHeight - windowMargin && above !== undefined && above - height >= windowMargin) {
      top = above - height;
    }
    const left = Math.max(windowMargin, Math.min(position.x, innerWidth - windowMargin - width));
    element.style.left = `${left}px`;
    element.style.top = `${top}px`;
  });

  // The menu scrolls; the highlighted entry is kept in sight.
  useEffect(() => {
    const box = menu.current;
    const item = box?.querySelectorAll<HTMLElement>('.slash-item')[highlight];
    if (!box || !item) return;
    if (item.offsetTop < box.scrollTop) box.scrollTop = item.offsetTop;
    else if (item.offsetTop + item.offsetHeight > box.scrollTop + box.clientHeight) {
      box.scrollTop = item.offsetTop + item.offsetHeight - box.clientHeight;
    }
  }, [highlight, shown]);

  if (!shown) return null;
  return (
    <div className="slash-menu" ref={menu} style={{ left: position.x, top: position.y }}>
      <ul className="slash-list">
        {entries.map((entry, index) => (
          <li
            key={entry.id}
            className={index === highlight ? 'slash-item active' : 'slash-item'}
            onMouseEnter={() => setHighlight(index)}
            // The editor keeps the focus, so its cursor and the trigger stay put.
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => onSelect(entry)}
          >
            <span className="slash-icon">
              <Icon name={entry.icon} size={14} />
            </span>
            <div className="slash-text">
              <div className="slash-label">{entry.label}</div>
              <div className="slash-desc">{entry.description}</div>
            </div>
          </li>
        ))}
      </ul>
    </div>
  );
}
