import { useEffect } from 'react';
import type { EditorView } from '@codemirror/view';
import type { ChangeMemo } from './changeReporter';
import { syncValue } from './valueSync';

/** Keeps the editor's text in step with `value`, holding back while the user is typing. */
export function useValueSync(view: EditorView | null, value: string, memo: ChangeMemo): void {
  useEffect(() => {
    if (!view) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const attempt = () => {
      const wait = syncValue(view, value, memo, performance.now());
      if (wait > 0) timer = setTimeout(attempt, wait);
    };
    attempt();
    return () => clearTimeout(timer);
  }, [view, value, memo]);
}
