import { useEffect, useRef } from 'react';

/**
 * Accepts files dropped anywhere on the window: the first file is read as
 * UTF-8 and its text handed on. A file that cannot be read is dropped silently.
 */
export function useFileDrop(onText: (text: string) => void): void {
  const latest = useRef(onText);
  latest.current = onText;
  useEffect(() => {
    // Without suppressing dragover the web view refuses the drop (or navigates to the file).
    const onDragOver = (event: DragEvent) => {
      event.preventDefault();
      event.stopPropagation();
    };
    const onDrop = (event: DragEvent) => {
      event.preventDefault();
      const file = event.dataTransfer?.files?.[0];
      if (!file) return;
      file.text().then(
        (text) => latest.current(text),
        () => {},
      );
    };
    window.addEventListener('dragover', onDragOver);
    window.addEventListener('drop', onDrop);
    return () => {
      window.removeEventListener('dragover', onDragOver);
      window.removeEventListener('drop', onDrop);
    };
  }, []);
}
