import { useEffect, useRef } from 'react';
import { backToKnown, keptMine, mergedMessage, mergedWith, noticed, reactionTo, reactionToDeletion, reloaded, reloadedMessage } from './diskChanges';
import { conflictsOf, mergedText, type MergePart } from './mergeParts';
import { lineBreakOf, withLineBreaks } from '../base/lineEndings';
import { tabTitle } from './documentTab';
import type { DocumentTab } from './documentTab';
import { onFileChanged, readDocument, watchFiles, type FileChange, type WatchedFile } from '../host/documentFiles';
import { errorText } from '../host/transport';
import type { Documents } from './useDocuments';

/**
 * The files to watch: one entry per path, with the newest version the page
 * knows of it (the one a pending notice carries, none for a file known gone),
 * so the host does not report again what the page has already been told.
 */
export function watchList(tabs: readonly DocumentTab[]): WatchedFile[] {
  const seen = new Set<string>();
  const files: WatchedFile[] = [];
  for (const tab of tabs) {
    if (tab.filePath === undefined || seen.has(tab.filePath)) continue;
    seen.add(tab.filePath);
    const stamp = tab.diskChange?.kind === 'changed' ? tab.diskChange.stamp : tab.missing ? undefined : tab.diskStamp;
    files.push(stamp ? { path: tab.filePath, stamp } : { path: tab.filePath });
  }
  return files;
}

function sameList(a: readonly WatchedFile[], b: readonly WatchedFile[]): boolean {
  return a.length === b.length && a.every((file, i) => file.path === b[i].path && file.stamp === b[i].stamp);
}

/**
 * How long a file must stay quiet before its bytes are judged: a sync tool
 * rewriting a file in place sends a burst of notices, and a read in the middle
 * of it sees the file cut short.
 */
export const QUIET_MS = 250;

/** A merge whose overlapping changes wait for the user's choices. */
export interface PendingMerge {
  id: string;
  name: string;
  parts: MergePart[];
}

/** The bar's answers. */
export interface DiskChangeActions {
  reload(id: string): void;
  keepMine(id: string): void;
  /**
   * Merges the file's version on disk into the tab's text, with the text last
   * read from disk as the base. What does not overlap goes in at once; the
   * answer carries the overlapping changes, if any, for the user to decide.
   */
  merge(id: string): Promise<PendingMerge | undefined>;
}

/**
 * Files changed on disk: keeps the host watching the open tabs' files, and
 * answers each outside change once the file is quiet: a clean tab reloads, a
 * dirty one keeps the user's text and shows the bar, a file back to the bytes
 * the tab holds takes the bar away; a deleted file leaves its tab dirty.
 */
export function useDiskWatch(docs: Documents, show: (text: string) => void): DiskChangeActions {
  const latestDocs = useRef(docs);
  latestDocs.current = docs;

  const sent = useRef<WatchedFile[]>([]);
  useEffect(() => {
    const files = watchList(docs.tabs);
    if (sameList(sent.current, files)) return;
    sent.current = files;
    watchFiles(files).catch(() => {});
  }, [docs.tabs]);

  useEffect(() => {
    const waiting = new Map<string, ReturnType<typeof setTimeout>>();
    const settle = (path: string) => {
      readDocument(path, false).then(
        (read) => {
          const docs = latestDocs.current;
          for (const tab of docs.current().tabs) {
            if (tab.filePath !== path) continue;
            let reloadedNow = false;
            docs.updateTab(tab.id, (t) => {
              if (t.filePath !== path) return t;
              switch (reactionTo(t, read.stamp)) {
                case 'known':
                  return backToKnown(t);
                case 'notice':
                  return noticed(t, { path, kind: 'changed', stamp: read.stamp });
                case 'reload':
                  reloadedNow = true;
                  return reloaded(t, read);
                default:
                  return t;
              }
            });
            if (reloadedNow) show(reloadedMessage(tab));
          }
        },
        // Gone again meanwhile; that arrives as its own change.
        () => {},
      );
    };
    const react = (change: FileChange) => {
      clearTimeout(waiting.get(change.path));
      waiting.delete(change.path);
      if (change.kind === 'changed') {
        waiting.set(
          change.path,
          setTimeout(() => {
            waiting.delete(change.path);
            settle(change.path);
          }, QUIET_MS),
        );
        return;
      }
      const docs = latestDocs.current;
      for (const tab of docs.current().tabs) {
        if (tab.filePath === change.path && reactionToDeletion(tab) === 'notice') {
          docs.updateTab(tab.id, (t) => noticed(t, change));
        }
      }
    };
    let stop: (() => void) | undefined;
    let gone = false;
    onFileChanged(react).then(
      (unlisten) => (gone ? unlisten() : (stop = unlisten)),
      () => {},
    );
    return () => {
      gone = true;
      stop?.();
      for (const timer of waiting.values()) clearTimeout(timer);
    };
  }, [show]);

  const actions = useRef<DiskChangeActions | null>(null);
  actions.current ??= {
    reload(id) {
      const tab = latestDocs.current.current().tabs.find((t) => t.id === id);
      if (tab?.filePath === undefined) return;
      readDocument(tab.filePath, false).then(
        (read) => latestDocs.current.updateTab(id, (t) => (t.filePath === read.path ? reloaded(t, read) : t)),
        (e) => show(`Could not open: ${errorText(e)}`),
      );
    },
    keepMine: (id) => latestDocs.current.updateTab(id, keptMine),
    merge(id) {
      const tab = latestDocs.current.current().tabs.find((t) => t.id === id);
      if (tab?.filePath === undefined) return Promise.resolve(undefined);
      // The diff's libraries stay out of the start-up script until a merge needs them.
      return Promise.all([readDocument(tab.filePath, false), import('./threeWayMerge')]).then(
        ([read, { mergeTexts }]) => {
          let pending: PendingMerge | undefined;
          latestDocs.current.updateTab(id, (t) => {
            if (t.filePath !== read.path) return t;
            const theirs = withLineBreaks(read.content, lineBreakOf(t.content));
            const parts = mergeTexts(t.savedContent, t.content, theirs);
            if (conflictsOf(parts).length > 0) pending = { id, name: tabTitle(t), parts };
            return mergedWith(t, read, mergedText(parts));
          });
          if (!pending) show(mergedMessage(tab));
          return pending;
        },
        (e) => {
          show(`Could not open: ${errorText(e)}`);
          return undefined;
        },
      );
    },
  };
  return actions.current;
}
