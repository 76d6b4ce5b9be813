// @vitest-environment happy-dom
import { act, useEffect, useLayoutEffect } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PaneBoundary } from './PaneBoundary';

// React asks for this flag before it lets act() drive a root outside a test renderer.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
// React's development build throws each error it caught once more inside an
// event listener, for the browser to report. A browser reports an error thrown
// by a listener and goes on; the test set-up turns that off, so an error a
// boundary caught would escape the test as if none had.
(window as unknown as { happyDOM: { settings: { disableErrorCapturing: boolean } } }).happyDOM.settings.disableErrorCapturing = false;

/** Fails the way a pane can: while rendering, or in an effect that drives the editor. */
function Failing({ when }: { when: 'render' | 'effect' | 'layout effect' }) {
  useEffect(() => {
    if (when === 'effect') throw new RangeError('Invalid position 598 in document of length 30');
  });
  useLayoutEffect(() => {
    if (when === 'layout effect') throw new RangeError('Invalid position 598 in document of length 30');
  });
  if (when === 'render') throw new RangeError('Invalid position 598 in document of length 30');
  return <p>never</p>;
}

let container: HTMLElement;
let root: Root;

beforeEach(() => {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  // React and the boundary both log what they caught.
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.restoreAllMocks();
});

describe('PaneBoundary', () => {
  it.each(['render', 'effect', 'layout effect'] as const)(
    'keeps a pane that fails in %s to its own place; the panes around it stay',
    (when) => {
      act(() =>
        root.render(
          <div className="app">
            <nav className="tab-bar">a.md b.md</nav>
            <PaneBoundary place="editor">
              <p className="editor">editor</p>
            </PaneBoundary>
            <PaneBoundary place="preview">
              <Failing when={when} />
            </PaneBoundary>
          </div>,
        ),
      );
      expect(container.querySelector('.tab-bar')?.textContent).toBe('a.md b.md');
      expect(container.querySelector('.editor')?.textContent).toBe('editor');
      expect(container.querySelector('[role="alert"] p')?.textContent).toBe('Something went wrong in the preview.');
    },
  );

  it('tries its pane again on "Try again" or when its key moves, not by itself', () => {
    const Pane = ({ broken }: { broken: boolean }) => {
      if (broken) throw new Error('broken');
      return <p className="pane">drawn</p>;
    };
    const draw = (key: string, broken: boolean) =>
      act(() =>
        root.render(
          <PaneBoundary place="editor" resetKey={key}>
            <Pane broken={broken} />
          </PaneBoundary>,
        ),
      );
    const failed = () => container.querySelector('[role="alert"]')?.textContent?.startsWith('Something went wrong in the editor.');

    draw('a', true);
    expect(failed()).toBe(true);
    draw('a', false);
    expect(failed()).toBe(true);
    act(() => container.querySelector('button')!.click());
    expect(container.querySelector('.pane')?.textContent).toBe('drawn');

    draw('b', true);
    expect(failed()).toBe(true);
    draw('c', false);
    expect(container.querySelector('.pane')?.textContent).toBe('drawn');
  });
});
