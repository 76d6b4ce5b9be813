import { useEffect, useRef } from 'react';
import { droppedPaths } from './imageLinks';

/** Files dropped on the window, and where. */
export interface FileDrop {
  /** Files handed over as objects, as browsers do. */
  files: File[];
  /**
   * Local paths of files dragged from the file manager: WebKitGTK hands
   * those over as a `text/uri-list` alone, with no file objects.
   */
  paths: string[];
  x: number;
  y: number;
}

function fileDropOf(event: DragEvent): FileDrop | undefined {
  const data = event.dataTransfer;
  if (!data) return undefined;
  const files = Array.from(data.files ?? []);
  const paths = files.length === 0 && data.types.includes('text/uri-list') ? droppedPaths(data.getData('text/uri-list')) : [];
  if (files.length === 0 && paths.length === 0) return undefined;
  return { files, paths, x: event.clientX, y: event.clientY };
}

/** Accepts files dropped anywhere on the window and hands them on with the drop point. */
export function useFileDrop(onDrop: (drop: FileDrop) => void): void {
  const latest = useRef(onDrop);
  latest.current = onDrop;
  useEffect(() => {
    // Without suppressing dragover the web view refuses the drop (or navigates to the file).
    const onDragOver = (event: DragEvent) => {
      event.preventDefault();
      event.stopPropagation();
    };
    // File drops are taken before the editor sees them: the editor would
    // otherwise also paste the file's text (or its address) into the document
    // under the pointer.
    const onFileDrop = (event: DragEvent) => {
      const drop = fileDropOf(event);
      if (!drop) return;
      event.preventDefault();
      event.stopPropagation();
      latest.current(drop);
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
