// Benchmarks only. "document-start": the engine and the host are ready and
// the page's document has begun to parse. "first-script": module scripts run
// before DOMContentLoaded, so the page's own code has run. "page-drawn": the
// first frame that drew any of the page is out; how it looked (its theme and
// editor text size) is kept as window.__velloranFirstFrame for the end-to-end
// check that it was drawn in the stored settings. "document-shown": the first
// frame painted with the start-up benchmark's document in an editor (it
// begins with a paragraph of its own words). "handed-over-N": the first frame
// painted with a document whose first line is "# Handed over N", for the
// benchmark of a later start handing its document to the running window
// against a cold start with it. The bare floor window runs this same script,
// so both are marked alike.
(() => {
  const post = (label) => window.webkit.messageHandlers.velloranFirstScript.postMessage(label);
  post('document-start');
  document.addEventListener('DOMContentLoaded', () => post('first-script'), { once: true });

  // The callback of the next frame runs before its paint: what it sees is
  // what that frame shows.
  const drawing = new MutationObserver(() => {
    const root = document.getElementById('root');
    if (!root || !root.firstChild) return;
    drawing.disconnect();
    requestAnimationFrame(() => {
      const look = {
        themeClass: document.body.className,
        theme: document.body.dataset.theme,
        editorFontSize: getComputedStyle(document.documentElement).getPropertyValue('--editor-fs').trim(),
      };
      Object.defineProperty(window, '__velloranFirstFrame', { value: Object.freeze(look) });
      setTimeout(() => post('page-drawn'), 0);
    });
  });
  drawing.observe(document, { childList: true, subtree: true });

  const words = 'Typing starts here';
  const shown = () => {
    for (const content of document.querySelectorAll('.cm-content'))
      if (content.textContent.includes(words)) return true;
    return false;
  };
  const watcher = new MutationObserver(() => {
    if (!shown()) return;
    watcher.disconnect();
    // The task after the frame's callback runs once the frame is out.
    requestAnimationFrame(() => setTimeout(() => post('document-shown'), 0));
  });
  watcher.observe(document, { childList: true, subtree: true, characterData: true });

  const handedOver = new Set();
  new MutationObserver(() => {
    for (const content of document.querySelectorAll('.cm-content')) {
      const first = content.querySelector('.cm-line');
      const match = first && /^# Handed over (\d+)$/.exec(first.textContent);
      if (!match || handedOver.has(match[1])) continue;
      handedOver.add(match[1]);
      requestAnimationFrame(() => setTimeout(() => post('handed-over-' + match[1]), 0));
    }
  }).observe(document, { childList: true, subtree: true, characterData: true });
})();
