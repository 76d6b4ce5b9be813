import { describe, expect, it } from 'vitest';
import type { LocalPathKind } from '../host/hostClient';
import { followWikiLink } from './wikiLinkFollow';

function deps(found: LocalPathKind, answer: boolean, created: boolean | Error = true) {
  const calls: string[] = [];
  return {
    calls,
    deps: {
      kind: async (path: string) => (calls.push(`kind ${path}`), found),
      follow: (path: string, heading: string) => void calls.push(`follow ${path} #${heading}`),
      confirm: (question: string) => (calls.push(`ask ${question}`), answer),
      create: async (path: string) => {
        calls.push(`create ${path}`);
        if (created instanceof Error) throw created;
        return created;
      },
      openPath: async (path: string) => void calls.push(`open ${path}`),
      listingChanged: () => void calls.push('relist'),
      show: (text: string) => void calls.push(`toast ${text}`),
    },
  };
}

describe('followWikiLink', () => {
  it.each([
    [
      'a found note opens at its heading',
      { path: '/v/N.md', heading: 'Part' },
      'file' as const,
      true,
      ['kind /v/N.md', 'follow /v/N.md #Part'],
    ],
    [
      'a missing note is made once the user agrees',
      { create: '/v/New idea.md', heading: '' },
      'missing' as const,
      true,
      ['ask Create New idea.md?', 'create /v/New idea.md', 'relist', 'open /v/New idea.md'],
    ],
    ['a refusal makes nothing', { create: '/v/N.md', heading: '' }, 'missing' as const, false, ['ask Create N.md?']],
    [
      'a note beside the document that is there opens',
      { path: '/d/N.md', create: '/d/N.md', heading: '' },
      'file' as const,
      true,
      ['kind /d/N.md', 'follow /d/N.md #'],
    ],
    [
      'a note beside the document that is not there is offered',
      { path: '/d/sub/N.md', create: '/d/N.md', heading: '' },
      'missing' as const,
      true,
      ['kind /d/sub/N.md', 'ask Create N.md?', 'create /d/N.md', 'relist', 'open /d/N.md'],
    ],
  ])('%s', async (_what, link, found, answer, expected) => {
    const { calls, deps: given } = deps(found, answer);
    await followWikiLink(link, given);
    expect(calls).toEqual(expected);
  });

  it('shows why a note could not be made, and opens nothing', async () => {
    const { calls, deps: given } = deps('missing', true, new Error('Could not create N.md: Permission denied (os error 13)'));
    await followWikiLink({ create: '/v/N.md', heading: '' }, given);
    expect(calls.slice(-1)).toEqual(['toast Could not create N.md: Permission denied (os error 13)']);
    expect(calls.some((call) => call.startsWith('open'))).toBe(false);
  });

  it('opens a note that appeared meanwhile instead of failing', async () => {
    const { calls, deps: given } = deps('missing', true, false);
    await followWikiLink({ create: '/v/N.md', heading: '' }, given);
    expect(calls.slice(-1)).toEqual(['open /v/N.md']);
  });
});
