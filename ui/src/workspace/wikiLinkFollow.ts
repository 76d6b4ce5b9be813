import { newNoteName } from '../base/noteIndex';
import { localPathKind, type LocalPathKind } from '../host/hostClient';
import { errorText } from '../host/transport';

/** The question asked before a missing note is made. */
export function createNoteQuestion(fileName: string): string {
  return `Create ${fileName}?`;
}

export interface WikiLinkDeps {
  /** Follows a link to a file that is there (a tab, scrolled to the heading). */
  follow(path: string, heading: string): void;
  /** Asks the user; true to go on. */
  confirm(question: string): boolean;
  /** Makes the empty note; true when made, false when something already had the name. */
  create(path: string): Promise<boolean>;
  /** Opens the note just made in a tab. */
  openPath(path: string): Promise<void>;
  /** The vault's listing is out of date. */
  listingChanged(): void;
  show(text: string): void;
  kind?: (path: string) => Promise<LocalPathKind>;
}

/**
 * Follows a clicked wiki link: to its note when that is there, else, once
 * the user agrees, to a new empty note where the link proposes one. A link
 * beside the document (no vault open) is only found missing here.
 */
export async function followWikiLink(link: { path?: string; create?: string; heading: string }, deps: WikiLinkDeps): Promise<void> {
  const { kind = localPathKind } = deps;
  if (link.path !== undefined) {
    let found: LocalPathKind;
    try {
      found = await kind(link.path);
    } catch (e) {
      deps.show(errorText(e));
      return;
    }
    if (found !== 'missing' || link.create === undefined) {
      deps.follow(link.path, link.heading);
      return;
    }
  }
  if (link.create === undefined) return;
  if (!deps.confirm(createNoteQuestion(newNoteName(link.create)))) return;
  try {
    await deps.create(link.create);
  } catch (e) {
    deps.show(errorText(e));
    return;
  }
  deps.listingChanged();
  await deps.openPath(link.create);
}
