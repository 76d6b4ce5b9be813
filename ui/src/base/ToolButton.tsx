import type { MouseEvent } from 'react';
import { Icon } from './Icon';

/**
 * For the bars' buttons: a mouse press leaves the keyboard focus where it was,
 * in the editor, instead of on the button, where the next Space would press
 * the button again. Keyboard users still reach the buttons with Tab.
 */
export const keepFocusOnPress = (event: MouseEvent) => event.preventDefault();

export interface ToolButtonProps {
  icon: string;
  label: string;
  /** Shown in the tooltip only; the key itself is handled by the shortcut layer. */
  shortcut?: string;
  active?: boolean;
  onClick: () => void;
}

/** Tooltip of a tool button: the label, then the shortcut in brackets when there is one. */
export function toolTip(label: string, shortcut?: string): string {
  return shortcut ? `${label} (${shortcut})` : label;
}

/** Square icon button of the toolbar. */
export function ToolButton({ icon, label, shortcut, active, onClick }: ToolButtonProps) {
  return (
    <button
      type="button"
      className={active ? 'tool-btn active' : 'tool-btn'}
      title={toolTip(label, shortcut)}
      aria-label={label}
      // Only switches announce a pressed state; plain commands have none.
      aria-pressed={active}
      onMouseDown={keepFocusOnPress}
      onClick={onClick}
    >
      <Icon name={icon} size={17} />
    </button>
  );
}

export interface ViewButtonProps {
  icon: string;
  label: string;
  active: boolean;
  onClick: () => void;
}

/** Smaller button of the view toggle. */
export function ViewButton({ icon, label, active, onClick }: ViewButtonProps) {
  return (
    <button
      type="button"
      className={active ? 'tool-btn view-toggle-btn active' : 'tool-btn view-toggle-btn'}
      title={label}
      aria-label={label}
      aria-pressed={active}
      onMouseDown={keepFocusOnPress}
      onClick={onClick}
    >
      <Icon name={icon} size={16} />
    </button>
  );
}
