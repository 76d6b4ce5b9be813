import { useEffect, useLayoutEffect, useRef } from 'react';
import { Icon } from '../base/Icon';
import type { IndexedNote } from '../base/noteIndex';
import { wikiListId, wikiOptionId, type WikiMenuReport } from './wikiCompletion';
import './slashMenu.css';

export interface WikiMenuProps {
  menu: WikiMenuReport | null;
  onSelect: (note: IndexedNote) => void;
  onHighlight: (index: number) => void;
}

/** Least distance kept between the menu and the window's edges, in pixels. */
const windowMargin = 8;

/** The note names offered after `[[`, drawn like the slash menu; its keys are the editor's (wikiCompletion). */
export function WikiMenu({ menu, onSelect, onHighlight }: WikiMenuProps) {
  const box = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const element = box.current;
    if (!element || !menu) return;
    const { position } = menu;
    const height = element.offsetHeight;
    let top = position.y;
    const above = position.aboveY;
    if (top + height > innerHeight - windowMargin && above !== undefined && above - height >= windowMargin) top = above - height;
    element.style.left = `${Math.max(windowMargin, Math.min(position.x, innerWidth - windowMargin - element.offsetWidth))}px`;
    element.style.top = `${top}px`;
  });

  const highlight = menu?.highlight ?? 0;
  useEffect(() => {
    const element = box.current;
    const item = element?.querySelectorAll<HTMLElement>('.slash-item')[highlight];
    if (!element || !item) return;
    if (item.offsetTop < element.scrollTop) element.scrollTop = item.offsetTop;
    else if (item.offsetTop + item.offsetHeight > element.scrollTop + element.clientHeight) {
      element.scrollTop = item.offsetTop + item.offsetHeight - element.clientHeight;
    }
  }, [highlight, menu !== null]);

  if (!menu) return null;
  return (
    <div className="slash-menu wiki-menu" ref={box} style={{ left: menu.position.x, top: menu.position.y }}>
      <ul className="slash-list" role="listbox" id={wikiListId} aria-label="Link to note">
        {menu.entries.map((note, index) => (
          <li
            key={note.path}
            id={wikiOptionId(index)}
            role="option"
            aria-selected={index === highlight}
            aria-label={note.link}
            className={index === highlight ? 'slash-item active' : 'slash-item'}
            onMouseEnter={() => onHighlight(index)}
            // The editor keeps the focus, so its cursor and the `[[` stay put.
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => onSelect(note)}
          >
            <span className="slash-icon">
              <Icon name="file-text" size={14} />
            </span>
            <div className="slash-text">
              <div className="slash-label">{note.link}</div>
              {note.relative !== note.link && <div className="slash-desc">{note.relative}</div>}
            </div>
          </li>
        ))}
      </ul>
    </div>
  );
}
