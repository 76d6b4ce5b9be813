// @vitest-environment happy-dom
import { act, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { lateComponent } from './lateComponent';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

interface DialogProps {
  open: boolean;
  label: string;
}

function Dialog({ open, label }: DialogProps) {
  // State of its own shows whether the same instance stayed mounted.
  const [opened] = useState(() => label);
  return open ? <p>{`${label} (first drawn as ${opened})`}</p> : <i>closed</i>;
}

/** A fetch the test resolves or fails by hand, counting how often it was asked for. */
function manualFetch() {
  const calls: { resolve: () => void; reject: () => void }[] = [];
  const fetchCode = () =>
    new Promise<typeof Dialog>((resolve, reject) => {
      calls.push({ resolve: () => resolve(Dialog), reject: () => reject(new Error('chunk failed')) });
    });
  return { calls, fetchCode };
}

const flush = () => act(async () => {});

let container: HTMLElement;
let root: Root;
beforeEach(() => {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe('lateComponent', () => {
  it('fetches nothing while closed, and draws the component once opening fetched it', async () => {
    const { calls, fetchCode } = manualFetch();
    const Late = lateComponent(fetchCode, (props: DialogProps) => props.open);
    act(() => root.render(<Late open={false} label="a" />));
    expect(calls).toHaveLength(0);
    expect(container.innerHTML).toBe('');

    act(() => root.render(<Late open label="a" />));
    expect(calls).toHaveLength(1);
    expect(container.innerHTML).toBe('');
    calls[0].resolve();
    await flush();
    expect(container.textContent).toBe('a (first drawn as a)');
  });

  it('once loaded ahead, draws the open component in the very render that opens it', async () => {
    const { calls, fetchCode } = manualFetch();
    const Late = lateComponent(fetchCode, (props: DialogProps) => props.open);
    act(() => root.render(<Late open={false} label="a" />));
    const loaded = Late.load();
    calls[0].resolve();
    await act(() => loaded);
    // Instances already drawn take the code when it comes, closed as they are.
    expect(container.textContent).toBe('closed');

    act(() => root.render(<Late open label="b" />));
    expect(container.textContent).toBe('b (first drawn as a)');
    expect(calls).toHaveLength(1);
  });

  it('asks again after a failed fetch, the next time it is wanted', async () => {
    const { calls, fetchCode } = manualFetch();
    const Late = lateComponent(fetchCode, (props: DialogProps) => props.open);
    act(() => root.render(<Late open label="a" />));
    calls[0].reject();
    await flush();
    expect(container.innerHTML).toBe('');

    act(() => root.render(<Late open={false} label="a" />));
    act(() => root.render(<Late open label="a" />));
    expect(calls).toHaveLength(2);
    calls[1].resolve();
    await flush();
    expect(container.textContent).toBe('a (first drawn as a)');
  });

  it('fetches once however many instances want it at the same time', async () => {
    const { calls, fetchCode } = manualFetch();
    const Late = lateComponent(fetchCode, (props: DialogProps) => props.open);
    act(() =>
      root.render(
        <>
          <Late open label="x" />
          <Late open label="y" />
        </>,
      ),
    );
    expect(calls).toHaveLength(1);
    calls[0].resolve();
    await flush();
    expect(container.textContent).toBe('x (first drawn as x)y (first drawn as y)');
  });
});
