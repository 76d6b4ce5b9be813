import { describe, expect, it, vi } from 'vitest';
import { makeDefaultApp } from './defaultAppCommand';

// What the host answers to the registration: nothing (success) or a failure.
const host = vi.hoisted(() => ({ failure: undefined as unknown }));
vi.mock('./hostClient', () => ({
  setDefaultApp: async () => {
    if (host.failure !== undefined) throw host.failure;
  },
}));

describe('making the program the default app', () => {
  it.each<[string, unknown, string]>([
    ['success', undefined, 'Velloran Pro now opens ".md" files'],
    ['a host error text', 'xdg-mime is not installed', 'Could not set the default app: xdg-mime is not installed'],
    ['a thrown Error', new Error('gone'), 'Could not set the default app: gone'],
  ])('tells the user about %s', async (_case, failure, message) => {
    host.failure = failure;
    const show = vi.fn();
    await makeDefaultApp(show);
    expect(show.mock.calls).toEqual([[message]]);
  });
});
