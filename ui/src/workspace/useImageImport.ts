import { useState, type RefObject } from 'react';
import type { EditorHandle } from '../editor/EditorPane';
import { copyImage, readClipboardImage, saveImage, type SavedImage } from '../host/hostClient';
import { errorText } from '../host/transport';
import { activeTab, type TabsState } from '../documents/workspaceState';
import { imageMarkdown, pastedImageName } from '../documents/imageLinks';
import { useLatest } from '../editor/useLatest';

/** A picture to keep beside the document: bytes the page holds, or a file on disk the host copies. */
export type ImageSource =
  | { kind: 'bytes'; blob: Blob; name: string }
  | { kind: 'base64'; data: string; name: string }
  | { kind: 'file'; path: string };

interface Documents {
  current(): TabsState;
  saveAs(): Promise<string | undefined>;
}

export interface ImageImport {
  /** Pictures pasted in the editor, named by the time of the paste. */
  paste(images: File[]): void;
  /** A paste the web view gave no data: the picture on the system clipboard, if any, read through the host. */
  pasteFromClipboard(): void;
  /** Pictures dropped at offset `at` of the text (undefined: at the cursor); settles once they are in. */
  drop(sources: ImageSource[], at: number | undefined): Promise<void>;
}

/**
 * Saves pasted and dropped pictures into the document's image folder and
 * puts one `![](folder/name)` per picture into the text, one per line, as
 * one undo step. An untitled document is saved first; cancelled, nothing
 * happens. A picture that cannot be saved is told and left out.
 */
export function useImageImport(
  docs: Documents,
  editor: RefObject<EditorHandle | null>,
  imageFolder: string,
  show: (message: string) => void,
): ImageImport {
  const folder = useLatest(imageFolder);
  const [actions] = useState(() => {
    const run = async (sources: ImageSource[], at: number | undefined) => {
      if (sources.length === 0 || !editor.current) return;
      const tabId = docs.current().activeId;
      let documentPath = activeTab(docs.current()).filePath;
      if (documentPath === undefined) {
        documentPath = await docs.saveAs();
        if (documentPath === undefined) return;
      }
      const into = folder.current;
      const links: string[] = [];
      for (const source of sources) {
        try {
          const saved = await keep(documentPath, into, source);
          links.push(imageMarkdown(into, saved.name));
        } catch (e) {
          show(`Could not save the image: ${errorText(e)}`);
        }
      }
      // The pictures are on disk either way; their links go only into the document they were saved for.
      if (links.length === 0 || docs.current().activeId !== tabId) return;
      editor.current?.insertPasted(links.join('\n'), at);
    };
    return {
      paste: (images: File[]) => {
        const now = new Date();
        void run(
          images.map((blob) => ({ kind: 'bytes', blob, name: pastedImageName(now, blob.type) })),
          undefined,
        );
      },
      pasteFromClipboard: () => {
        const now = new Date();
        readClipboardImage().then(
          (data) => (data === null ? undefined : run([{ kind: 'base64', data, name: pastedImageName(now) }], undefined)),
          (e) => show(`Could not save the image: ${errorText(e)}`),
        );
      },
      drop: run,
    };
  });
  return actions;
}

function keep(documentPath: string, folder: string, source: ImageSource): Promise<SavedImage> {
  if (source.kind === 'file') return copyImage(documentPath, folder, source.path);
  if (source.kind === 'base64') return saveImage(documentPath, folder, source.name, source.data);
  return base64Of(source.blob).then((data) => saveImage(documentPath, folder, source.name, data));
}

function base64Of(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const url = String(reader.result);
      resolve(url.slice(url.indexOf(',') + 1));
    };
    reader.onerror = () => reject(reader.error ?? new Error('the picture could not be read'));
    reader.readAsDataURL(blob);
  });
}
