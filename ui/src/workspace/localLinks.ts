import { localPathKind, openLocalFile, type LocalPathKind } from '../host/hostClient';
import { errorText } from '../host/transport';
import { notFoundText } from '../render/localFiles';

const MARKDOWN_FILE = /\.(md|markdown|mdown|mkd|mkdn)$/i;

export interface LocalLinkDeps {
  /** Opens a Markdown file in a tab, or switches to its tab. */
  openPath(path: string): Promise<void>;
  /** Shows a toast. */
  show(text: string): void;
  /** Scrolls the newly shown document to the heading `fragment` names. */
  reveal(path: string, fragment: string): void;
  kind?: (path: string) => Promise<LocalPathKind>;
  openOutside?: (path: string) => Promise<void>;
}

/**
 * Follows a link to a file on disk: a Markdown file opens in a tab (and
 * scrolls to its `#heading`), anything else goes to the system's default
 * program; nothing there says "Not found: PATH".
 */
export async function followLocalLink(path: string, fragment: string, deps: LocalLinkDeps): Promise<void> {
  const { kind = localPathKind, openOutside = openLocalFile } = deps;
  let found: LocalPathKind;
  try {
    found = await kind(path);
  } catch (e) {
    deps.show(errorText(e));
    return;
  }
  if (found === 'missing') {
    deps.show(notFoundText(path));
    return;
  }
  if (found === 'file' && MARKDOWN_FILE.test(path)) {
    await deps.openPath(path);
    if (fragment !== '') deps.reveal(path, fragment);
    return;
  }
  try {
    await openOutside(path);
  } catch (e) {
    deps.show(errorText(e));
  }
}
