// Benchmarks only. "document-start": the engine and the host are ready and
// the page's document has begun to parse. "first-script": module scripts run
// before DOMContentLoaded, so the page's own code has run. "document-shown":
// the first frame painted with the start-up benchmark's document in an editor
// (it begins with a paragraph of its own words). The bare floor window runs
// this same script, so both are marked alike.
(() => {
  const post = (label) => window.webkit.messageHandlers.velloranFirstScript.postMessage(label);
  post('document-start');
  document.addEventListener('DOMContentLoaded', () => post('first-script'), { once: true });

  const words = 'Typing starts here';
  const shown = () => {
    for (const content of document.querySelectorAll('.cm-content'))
      if (content.textContent.includes(words)) return true;
    return false;
  };
  const watcher = new MutationObserver(() => {
    if (!shown()) return;
    watcher.disconnect();
    // The callback of the next frame runs before its paint; the task after it,
    // once the frame is out.
    requestAnimationFrame(() => setTimeout(() => post('document-shown'), 0));
  });
  watcher.observe(document, { childList: true, subtree: true, characterData: true });
})();
