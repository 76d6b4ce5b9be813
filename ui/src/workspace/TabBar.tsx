import { memo, useRef, type KeyboardEvent, type MouseEvent } from 'react';
import { isDirty, tabTitle, type DocumentTab } from '../documents/documentTab';
import { Icon } from '../base/Icon';
import { keepFocusOnPress, toolTip } from '../base/ToolButton';
import { useRovingFocus } from '../base/useRovingFocus';
import { shortcutOf } from '../commands/registry';
import './chrome.css';

export interface TabBarProps {
  tabs: readonly DocumentTab[];
  activeId: string;
  onSwitch: (id: string) => void;
  onClose: (id: string) => void;
  onNewTab: () => void;
}

const MIDDLE_BUTTON = 1;

const closeHint = toolTip('Close', shortcutOf('file.close'));
const newTabHint = toolTip('New tab', shortcutOf('file.new'));

interface TabProps {
  tab: DocumentTab;
  active: boolean;
  onSwitch: (id: string) => void;
  onClose: (id: string) => void;
}

// Memoised on the tab object so that typing, which replaces only the active
// tab, re-renders one tab and not the whole strip.
const Tab = memo(function Tab({ tab, active, onSwitch, onClose }: TabProps) {
  const close = (e: MouseEvent) => {
    e.stopPropagation();
    onClose(tab.id);
  };
  // Closing on the middle button's release over the tab it was pressed on,
  // rather than on auxclick, which not every WebKit build delivers. Every
  // press is cancelled: the middle one would start the web view's autoscroll.
  const middlePressed = useRef(false);
  const onMouseDown = (e: MouseEvent) => {
    keepFocusOnPress(e);
    if (e.button === MIDDLE_BUTTON) middlePressed.current = true;
  };
  const onMouseUp = (e: MouseEvent) => {
    if (e.button !== MIDDLE_BUTTON || !middlePressed.current) return;
    e.preventDefault();
    middlePressed.current = false;
    onClose(tab.id);
  };
  const name = tabTitle(tab);
  const dirty = isDirty(tab);
  // The strip is a presentation wrapper so that the close button is a
  // button of its own: inside the tab it would be one of the tab's
  // presentational children, which screen readers never reach.
  return (
    <div
      role="presentation"
      className={active ? 'tab active' : 'tab'}
      title={tab.filePath || 'Unsaved document'}
      data-tab-id={tab.id}
      onClick={() => onSwitch(tab.id)}
      onMouseDown={onMouseDown}
      onMouseUp={onMouseUp}
      onMouseLeave={() => (middlePressed.current = false)}
      onAuxClick={(e) => e.preventDefault()}
    >
      <button
        type="button"
        role="tab"
        className="tab-label"
        aria-selected={active}
        aria-label={dirty ? `${name}, unsaved` : name}
      >
        <Icon name="file-text" size={12} />
        <span className="tab-name">{name}</span>
        {dirty && (
          <span className="tab-dot" title="Unsaved changes">
            {'\u2022'}
          </span>
        )}
      </button>
      <button type="button" className="tab-close" aria-label={`Close ${name}`} title={closeHint} tabIndex={-1} onClick={close}>
        <Icon name="x" size={11} />
      </button>
    </div>
  );
});

/** One tab per open document and the new-tab button; nothing at all without tabs. */
export const TabBar = memo(function TabBar({ tabs, activeId, onSwitch, onClose, onNewTab }: TabBarProps) {
  const roving = useRovingFocus<HTMLDivElement>('[role="tab"], .tab-new', '[role="tab"][aria-selected="true"]');
  // Delete closes the tab the keys are on, as the middle button does under the pointer.
  const onKeyDown = (event: KeyboardEvent) => {
    roving.onKeyDown(event);
    const id = (event.target as HTMLElement).closest<HTMLElement>('.tab')?.dataset.tabId;
    if (event.key === 'Delete' && id !== undefined && !event.defaultPrevented) {
      event.preventDefault();
      onClose(id);
    }
  };
  if (tabs.length === 0) return null;
  return (
    <div className="tab-bar" ref={roving.ref} onKeyDown={onKeyDown}>
      <div className="tab-bar-scroll" role="tablist" aria-label="Open documents">
        {tabs.map((tab) => (
          <Tab key={tab.id} tab={tab} active={tab.id === activeId} onSwitch={onSwitch} onClose={onClose} />
        ))}
      </div>
      <button
        type="button"
        className="tab-new"
        title={newTabHint}
        aria-label="New tab"
        onMouseDown={keepFocusOnPress}
        onClick={onNewTab}
      >
        <Icon name="plus" size={14} />
      </button>
    </div>
  );
});
