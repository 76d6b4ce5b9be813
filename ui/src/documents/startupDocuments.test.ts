// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from 'vitest';
import type { HostTransport } from '../host/transport';
import { documentsKept, listenForDocuments, takeDocuments, takeEarlyRead, type Arrival } from './startupDocuments';

/** A host whose events the test raises, and whose document reads it counts. */
function fakeHost({ listening = true } = {}) {
  const handlers = new Map<string, (payload: unknown) => void>();
  const reads: string[] = [];
  const host: HostTransport = {
    invoke: (command, args) => {
      if (command !== 'read_document') return Promise.reject(`unexpected ${command}`);
      const path = String(args.path);
      reads.push(path);
      return path.endsWith('missing.md')
        ? Promise.reject(`No such file: ${path}`)
        : Promise.resolve({ path, content: `text of ${path}`, stamp: { modified: 1, size: 1 } });
    },
    shell: () => Promise.reject('no shell'),
    listen: (event, handler) => {
      if (!listening) return Promise.reject('host events are not available');
      handlers.set(event, handler);
      return Promise.resolve(() => handlers.delete(event));
    },
  };
  window.__velloranTransport = host;
  return {
    reads,
    openPaths: (paths: string[]) => handlers.get('file://open-external')?.(paths),
    openText: (text: string) => handlers.get('file://open-text')?.({ text }),
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve));

describe('documents handed over before the workspace takes them', () => {
  let host: ReturnType<typeof fakeHost>;
  beforeEach(() => {
    host = fakeHost();
    listenForDocuments();
  });

  it('keeps arrivals in order for the first taker, then hands each new one straight on', async () => {
    await settle();
    host.openPaths(['/notes/a.md', '/notes/b.md']);
    host.openText('piped text');
    expect(documentsKept()).toBe(true);

    const taken: Arrival[] = [];
    const release = takeDocuments((arrival) => taken.push(arrival), () => taken.push({ kind: 'text', text: 'FAILED' }));
    expect(documentsKept()).toBe(false);
    host.openPaths(['/notes/c.md']);
    expect(taken).toEqual([
      { kind: 'paths', paths: ['/notes/a.md', '/notes/b.md'] },
      { kind: 'text', text: 'piped text' },
      { kind: 'paths', paths: ['/notes/c.md'] },
    ]);

    // Released (a remount), arrivals wait for the next taker instead of being lost.
    release();
    host.openPaths(['/notes/d.md']);
    const later: Arrival[] = [];
    takeDocuments((arrival) => later.push(arrival), () => {});
    expect(later).toEqual([{ kind: 'paths', paths: ['/notes/d.md'] }]);
  });

  it('reads a kept path as it arrives, and hands that read over once', async () => {
    await settle();
    host.openPaths(['/notes/a.md', '/notes/missing.md']);
    expect(host.reads).toEqual(['/notes/a.md', '/notes/missing.md']);

    await expect(takeEarlyRead('/notes/a.md')).resolves.toMatchObject({ content: 'text of /notes/a.md' });
    expect(takeEarlyRead('/notes/a.md')).toBeUndefined();
    // A failed read fails for its taker, with the host's text.
    await expect(takeEarlyRead('/notes/missing.md')).rejects.toBe('No such file: /notes/missing.md');
  });

  it('begins no read for what arrives once the workspace takes arrivals itself', async () => {
    await settle();
    takeDocuments(() => {}, () => {});
    host.openPaths(['/notes/late.md']);
    expect(host.reads).toEqual([]);
    expect(takeEarlyRead('/notes/late.md')).toBeUndefined();
  });
});

describe('a host that cannot be listened to', () => {
  it('tells the taker, even one that comes after the failure', async () => {
    fakeHost({ listening: false });
    listenForDocuments();
    await settle();
    let failures = 0;
    takeDocuments(() => {}, () => failures++);
    expect(failures).toBe(1);
  });
});
