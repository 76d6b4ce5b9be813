import type { Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';

/**
 * The pictures a paste carries as files, when it carries no text. Office
 * programs put a rendered bitmap beside the text they copy; pasting that
 * text must still give text, so any plain text wins over a picture.
 */
export function pastedImages(data: DataTransfer | null): File[] {
  if (!data || data.getData('text/plain') !== '') return [];
  const images: File[] = [];
  for (const item of Array.from(data.items ?? [])) {
    if (item.kind !== 'file' || !item.type.startsWith('image/')) continue;
    const file = item.getAsFile();
    if (file) images.push(file);
  }
  return images;
}

/**
 * A paste of pictures goes to `onImages` instead of the editor's own paste,
 * which would put in nothing. WebKitGTK hands a paste of a clipboard that
 * holds only a picture over with no data at all; such a paste, with no text
 * to put in, goes to `onEmpty`, which can ask the host for the picture.
 * (WebKitGTK lists no types for a text paste either, so only the text
 * itself tells the two apart.)
 */
export function imagePaste(onImages: (images: File[]) => void, onEmpty: () => void): Extension {
  return EditorView.domEventHandlers({
    paste(event) {
      const data = event.clipboardData;
      if (!data) return false;
      const images = pastedImages(data);
      if (images.length > 0) {
        event.preventDefault();
        onImages(images);
        return true;
      }
      if (data.getData('text/plain') !== '') return false;
      event.preventDefault();
      onEmpty();
      return true;
    },
  });
}
