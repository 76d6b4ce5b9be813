import { readDocument, type StampedDocument } from '../host/documentFiles';
import { onOpenExternal, onOpenText } from '../host/hostClient';
import { transport, type HostTransport } from '../host/transport';

/** What the system asks the program to open: named documents, or a text to open untitled. */
export type Arrival = { kind: 'paths'; paths: string[] } | { kind: 'text'; text: string };

interface Inbox {
  /** The host listened to; a page given another (a test's next fake host) listens again. */
  host: HostTransport;
  /** What came while nobody took it, oldest first. */
  kept: Arrival[];
  take?: (arrival: Arrival) => void;
  /** Reads begun as a path came, before any workspace asked for it. */
  reads: Map<string, Promise<StampedDocument>>;
  /** Set when the host could not be listened to; the taker is told once it comes. */
  failed: boolean;
  onFail?: () => void;
}

let inbox: Inbox | undefined;

/**
 * Listens to what the system hands the program, from before the workspace's
 * first render on: the host sends a document named on the command line only
 * once the page listens, and its read can then run while the workspace
 * renders instead of after. A path's read begins as it arrives; the first
 * `openPath` of it takes that read. Listening a second time changes nothing.
 */
export function listenForDocuments(): void {
  if (inbox && inbox.host === transport()) return;
  const box: Inbox = { host: transport(), kept: [], reads: new Map(), failed: false };
  inbox = box;
  const arrive = (arrival: Arrival) => {
    if (box.take) {
      box.take(arrival);
      return;
    }
    if (arrival.kind === 'paths') {
      for (const path of arrival.paths) {
        // A read that fails is failed again by the one who takes it, with its message.
        if (!box.reads.has(path)) box.reads.set(path, readDocument(path));
      }
    }
    box.kept.push(arrival);
  };
  const fail = () => {
    box.failed = true;
    box.onFail?.();
  };
  onOpenExternal((paths) => arrive({ kind: 'paths', paths })).catch(fail);
  onOpenText((text) => arrive({ kind: 'text', text })).catch(fail);
}

/**
 * Makes `take` the one that receives what the system hands over: first what
 * came before, in order, then each arrival as it comes; `onFail` runs once if
 * the host cannot be listened to. Returns the release, after which arrivals
 * are kept again for the next taker.
 */
export function takeDocuments(take: (arrival: Arrival) => void, onFail: () => void): () => void {
  listenForDocuments();
  const box = inbox!;
  box.take = take;
  box.onFail = onFail;
  const kept = box.kept.splice(0);
  for (const arrival of kept) take(arrival);
  if (box.failed) onFail();
  return () => {
    if (box.take === take) {
      box.take = undefined;
      box.onFail = undefined;
    }
  };
}

/** Whether something handed over waits for a taker (the host no longer counts it as held). */
export function documentsKept(): boolean {
  return inbox !== undefined && inbox.host === transport() && inbox.kept.length > 0;
}

/** The read of `path` begun when it arrived, at most once; undefined when none was begun. */
export function takeEarlyRead(path: string): Promise<StampedDocument> | undefined {
  const read = inbox?.reads.get(path);
  if (read) inbox!.reads.delete(path);
  return read;
}
