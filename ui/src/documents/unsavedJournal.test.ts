import { describe, expect, it } from 'vitest';
import type { DocumentTab } from './documentTab';
import { UnsavedJournal, type JournalRecord } from './unsavedJournal';
import { tabsSettled } from './useRecoveryJournal';

const tab = (id: string, content: string, savedContent = '', filePath?: string): DocumentTab => ({
  id,
  content,
  savedContent,
  lastViewed: 0,
  ...(filePath ? { filePath } : {}),
});

/** A host that answers when told to, so the tests choose the order. */
function host() {
  const calls: { op: 'write' | 'remove'; key: string; seq: number; content?: string; settle(ok: boolean): void }[] = [];
  const call = (op: 'write' | 'remove', key: string, seq: number, record?: JournalRecord) =>
    new Promise<void>((resolve, reject) =>
      calls.push({ op, key, seq, content: record?.content, settle: (ok) => (ok ? resolve() : reject('No space left on device (os error 28)')) }),
    );
  return { calls, write: (k: string, s: number, r: JournalRecord) => call('write', k, s, r), remove: (k: string, s: number) => call('remove', k, s) };
}
const flush = () => new Promise((r) => setTimeout(r, 0));

describe('the journal of unsaved text', () => {
  it('sends only dirty tabs whose text changed since their last entry', async () => {
    const h = host();
    const journal = new UnsavedJournal(h, () => {});
    const typed = tab('a', 'typed');
    journal.sync([tab('w', 'welcome', 'welcome'), typed]);
    journal.sync([tab('w', 'welcome', 'welcome'), typed]); // nothing new while the first is on its way
    expect(h.calls.map((c) => [c.op, c.key, c.content])).toEqual([['write', 'a', 'typed']]);
    h.calls[0].settle(true);
    await flush();
    journal.sync([typed]);
    journal.sync([tab('a', 'typed more')]);
    expect(h.calls.map((c) => c.content)).toEqual(['typed', 'typed more']);
  });

  it('removes the entry of a tab saved, made clean or closed, with a later number than its writes', async () => {
    const h = host();
    const journal = new UnsavedJournal(h, () => {});
    journal.sync([tab('a', 'x'), tab('b', 'y'), tab('c', 'z')]);
    for (const c of h.calls) c.settle(true);
    await flush();
    journal.sync([tab('a', 'x', 'x'), tab('b', '')]);
    const removals = h.calls.filter((c) => c.op === 'remove');
    expect(removals.map((c) => c.key).sort()).toEqual(['a', 'b', 'c']);
    expect(Math.min(...removals.map((c) => c.seq))).toBeGreaterThan(Math.max(...h.calls.filter((c) => c.op === 'write').map((c) => c.seq)));
    journal.sync([tab('a', 'x', 'x')]);
    expect(h.calls).toHaveLength(6);
  });

  it('does not resend a recovered tab it already holds', () => {
    const h = host();
    const journal = new UnsavedJournal(h, () => {});
    const recovered = tab('tab-1-2', 'recovered', '');
    journal.holds(recovered);
    journal.sync([recovered]);
    expect(h.calls).toEqual([]);
  });

  it('tells of failures once per run of them and sends the same text again when retried', async () => {
    const h = host();
    const told: string[] = [];
    let retries = 0;
    const journal = new UnsavedJournal(h, (text) => told.push(text), () => retries++);
    const typed = tab('a', 'typed');
    journal.sync([typed]);
    h.calls[0].settle(false);
    await flush();
    journal.sync([typed]);
    h.calls[1].settle(false);
    await flush();
    expect(told).toEqual(['No space left on device (os error 28)']);
    expect(retries).toBe(2);
    journal.sync([typed]);
    h.calls[2].settle(true);
    await flush();
    journal.sync([tab('a', 'again')]);
    h.calls[3].settle(false);
    await flush();
    expect(told).toHaveLength(2);
  });
});

describe('which changes of the tab list the journal takes in at once', () => {
  const a = tab('a', 'x', '', '/a.md');
  const b = tab('b', 'y');
  it.each([
    ['typing into a tab waits for a rest', [a, b], [{ ...a, content: 'xy' }, b], false],
    ['switching tabs waits for a rest', [a, b], [{ ...a, lastViewed: 9 }, b], false],
    ['a save is taken in at once', [a, b], [{ ...a, savedContent: 'x' }, b], true],
    ['a save as to another path is taken in at once', [a, b], [{ ...a, filePath: '/b.md' }, b], true],
    ['a closed tab is taken in at once', [a, b], [a], true],
    ['a new tab is taken in at once', [a], [a, b], true],
  ])('%s', (_name, before, after, settled) => {
    expect(tabsSettled(before, after)).toBe(settled);
  });
});
