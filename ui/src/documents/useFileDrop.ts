import { useEffect, useRef } from 'react';

const carriesFiles = (event: DragEvent) => (event.dataTransfer?.files?.length ?? 0) > 0;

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
    // File drops are taken before the editor sees them: the editor would
    // otherwise also paste the file's text into the document under the pointer.
    const onFileDrop = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      event.stopPropagation();
      event.dataTransfer!.files[0].text().then(
        (text) => latest.current(text),
        () => {},
      );
    };
    // Any other drop (text dragged inside the editor) stays the editor's; only a
    // drop nobody handled is kept from reaching the web view's default.
    const onOtherDrop = (event: DragEvent) => event.preventDefault();
    window.addEventListener('dragover', onDragOver);
    window.addEventListener('drop', onFileDrop, true);
    window.addEventListener('drop', onOtherDrop);
    return () => {
      window.removeEventListener('dragover', onDragOver);
      window.removeEventListener('drop', onFileDrop, true);
      window.removeEventListener('drop', onOtherDrop);
    };
  }, []);
}
