import { useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import { Icon } from '../base/Icon';
import { filterSlashCommands, type SlashCommand } from './slashCommands';
import type { SlashMenuPosition } from './slashTrigger';
import { slashListId, slashOptionId } from './slashMenuKeys';
import './slashMenu.css';

export interface SlashMenuProps {
  open: boolean;
  query: string;
  position: SlashMenuPosition | null;
  /** Index of the highlighted entry, kept by the editor with its keys. */
  highlight: number;
  onSelect: (entry: SlashCommand) => void;
  onHighlight: (index: number) => void;
}

/** Least distance kept between the menu and the window's edges, in pixels. */
const windowMargin = 8;

/**
 * The insert menu under the cursor, as the editor last reported it. Its keys
 * are the editor's own (slashMenuKeys), which act on the text as it stands
 * when a key arrives rather than on this drawing, a frame or more behind.
 */
export function SlashMenu({ open, query, position, highlight, onSelect, onHighlight }: SlashMenuProps) {
  const entries = useMemo(() => filterSlashCommands(query), [query]);
  const shown = open && position !== null && entries.length > 0;
  const menu = useRef<HTMLDivElement>(null);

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
      <ul className="slash-list" role="listbox" id={slashListId} aria-label="Insert">
        {entries.map((entry, index) => (
          <li
            key={entry.id}
            id={slashOptionId(index)}
            role="option"
            aria-selected={index === highlight}
            aria-label={entry.label}
            className={index === highlight ? 'slash-item active' : 'slash-item'}
            onMouseEnter={() => onHighlight(index)}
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
