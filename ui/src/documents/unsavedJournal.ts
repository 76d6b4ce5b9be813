import type { DiskStamp } from '../host/documentFiles';
import { isDirty, type DocumentTab } from './documentTab';

/** What the host keeps of a tab. */
export interface JournalRecord {
  path: string | null;
  content: string;
  stamp: DiskStamp | null;
}

/** The host's journal. Calls of one key may be answered out of order; `seq` lets the host drop stale ones. */
export interface JournalHost {
  write(key: string, seq: number, record: JournalRecord): Promise<void>;
  remove(key: string, seq: number): Promise<void>;
}

function recordOf(tab: DocumentTab): JournalRecord {
  return { path: tab.filePath ?? null, content: tab.content, stamp: tab.diskStamp ?? null };
}

function sameRecord(a: JournalRecord | undefined, b: JournalRecord): boolean {
  return a !== undefined && a.path === b.path && a.stamp === b.stamp && a.content === b.content;
}

/**
 * Keeps the host's journal in step with the tabs' unsaved text: each `sync`
 * sends only the tabs whose text, file or version changed since their last
 * entry, and removes the entries of tabs closed or no longer dirty. The page
 * waits for nothing: calls go out and their answers come back later.
 */
export class UnsavedJournal {
  private seq = 0;
  /** What the host has confirmed, by tab id. */
  private readonly kept = new Map<string, JournalRecord>();
  /** Writes sent and not yet answered, by tab id. */
  private readonly sending = new Map<string, JournalRecord>();
  private failing = false;

  constructor(
    private readonly host: JournalHost,
    /** Told once per run of failures, with the host's error text. */
    private readonly onFailure: (text: string) => void,
    /** Told when a failed write should be tried again later. */
    private readonly onRetryWanted: () => void = () => {},
  ) {}

  /** A tab whose text the journal already holds (a recovered one). */
  holds(tab: DocumentTab): void {
    this.kept.set(tab.id, recordOf(tab));
  }

  sync(tabs: readonly DocumentTab[]): void {
    const open = new Set<string>();
    for (const tab of tabs) {
      open.add(tab.id);
      if (!isDirty(tab)) continue;
      const record = recordOf(tab);
      if (sameRecord(this.sending.get(tab.id) ?? this.kept.get(tab.id), record)) continue;
      this.write(tab.id, record);
    }
    for (const id of new Set([...this.kept.keys(), ...this.sending.keys()])) {
      const tab = open.has(id) ? tabs.find((t) => t.id === id) : undefined;
      if (tab === undefined || !isDirty(tab)) this.remove(id);
    }
  }

  private write(id: string, record: JournalRecord): void {
    this.sending.set(id, record);
    this.host.write(id, ++this.seq, record).then(
      () => {
        if (this.sending.get(id) === record) {
          this.sending.delete(id);
          this.kept.set(id, record);
        }
        this.failing = false;
      },
      (text: unknown) => {
        if (this.sending.get(id) === record) this.sending.delete(id);
        if (!this.failing) this.onFailure(String(text));
        this.failing = true;
        this.onRetryWanted();
      },
    );
  }

  private remove(id: string): void {
    this.sending.delete(id);
    this.kept.delete(id);
    // A removal that fails leaves an entry the next start offers back: text
    // shown again, never lost. It is not worth a message.
    this.host.remove(id, ++this.seq).catch(() => {});
  }
}
