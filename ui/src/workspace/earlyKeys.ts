/**
 * Text typed before any editor exists. The window takes keys as soon as it
 * shows, but the editor comes a moment later (later still while a start-up
 * document is read); until then keys reach the page's body and would go
 * nowhere. They are written down here and handed to the first editor that
 * takes the keyboard, or dropped if the start shows none.
 */
export interface EarlyKeys {
  /** Whether anything is typed and not yet taken. */
  any(): boolean;
  /** The text typed so far; stops listening. */
  take(): string;
}

export function holdEarlyKeys(target: Window = window): EarlyKeys {
  let text: string[] = [];
  let listening = true;
  const onKey = (event: KeyboardEvent) => {
    // Keys meant for something that has the focus, or shortcuts, are not text.
    const focused = target.document.activeElement;
    if (focused !== null && focused !== target.document.body) return;
    if (event.defaultPrevented || event.isComposing || event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.key === 'Enter') text.push('\n');
    else if (event.key === 'Backspace') text.pop();
    else if ([...event.key].length === 1) text.push(event.key);
  };
  target.addEventListener('keydown', onKey, true);
  return {
    any: () => text.length > 0,
    take() {
      if (listening) target.removeEventListener('keydown', onKey, true);
      listening = false;
      const typed = text.join('');
      text = [];
      return typed;
    },
  };
}

let page: EarlyKeys | undefined;

/** Starts writing down the page's early keys; called once, before the page first renders. */
export function holdPageEarlyKeys(): void {
  page ??= holdEarlyKeys();
}

/** Whether the page holds early keys not yet taken. */
export function pageHasEarlyKeys(): boolean {
  return page?.any() ?? false;
}

/** The page's early keys, once: later calls (and a page that never held them) give ''. */
export function takePageEarlyKeys(): string {
  return page?.take() ?? '';
}
