import { Facet, Prec, type Extension } from '@codemirror/state';
import { EditorView, ViewPlugin } from '@codemirror/view';
import { getCM, Vim, vim } from '@replit/codemirror-vim';

/** Vim's mode as the status bar names it ("normal", "insert", "visual", "replace"). */
export type VimMode = string;

/** What the editor tells its owner while Vim keys are on. */
export interface VimHooks {
  /** The mode now, on start and on every change; null once Vim keys are off or the editor goes. */
  onMode(mode: VimMode | null): void;
  /** `:w` / `:write`: the program's save. */
  onWrite(): void;
  /**
   * Letters and signs the program binds with Ctrl ("s", "w", ","): in insert
   * mode they stay the program's, not Vim's (Ctrl+W closes the tab rather
   * than deleting a word); in normal mode Vim keeps those it does something
   * with (Ctrl+O, Ctrl+B), and gives up Ctrl+W, which it only holds idle.
   */
  programCtrlKeys: readonly string[];
}

const hooksFacet = Facet.define<VimHooks, VimHooks | undefined>({ combine: (values) => values[0] });

// Vim's ex commands and key table are global to the page, not to an editor;
// `:w` finds the hooks of the editor it was typed in.
let installed = false;
function installOnce(programCtrlKeys: readonly string[]): void {
  if (installed) return;
  installed = true;
  Vim.defineEx('write', 'w', (cm) => (cm.cm6 as EditorView).state.facet(hooksFacet)?.onWrite());
  for (const key of programCtrlKeys) {
    // Removes only entries made for that one mode.
    Vim.unmap(`<C-${key}>`, 'insert');
    Vim.unmap(`<C-${key}>`, 'normal');
  }
}

const modeReporter = ViewPlugin.fromClass(
  class {
    private readonly report: (mode: VimMode | null) => void;
    private readonly cm: ReturnType<typeof getCM>;
    private readonly onModeChange = (event: { mode: string }) => this.report(event.mode);

    constructor(view: EditorView) {
      const hooks = view.state.facet(hooksFacet);
      this.report = (mode) => hooks?.onMode(mode);
      this.cm = getCM(view);
      this.cm?.on('vim-mode-change', this.onModeChange);
      this.report('normal');
    }

    destroy() {
      this.cm?.off('vim-mode-change', this.onModeChange);
      this.report(null);
    }
  },
);

/**
 * Vim's modal keys for the editor. Its keys come before every other keymap
 * of the editor, so a key Vim takes in normal mode is never also typed.
 */
export function vimKeys(hooks: VimHooks): Extension {
  installOnce(hooks.programCtrlKeys);
  // Vim's own plugin comes first, so the reporter finds its adapter on the view.
  return [Prec.highest(vim()), hooksFacet.of(hooks), modeReporter];
}
