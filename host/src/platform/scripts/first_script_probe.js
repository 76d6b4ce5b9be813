// Benchmarks only. "document-start": the engine and the host are ready and
// the page's document has begun to parse. "first-script": module scripts run
// before DOMContentLoaded, so the page's own code has run.
window.webkit.messageHandlers.velloranFirstScript.postMessage('document-start');
document.addEventListener(
  'DOMContentLoaded',
  () => window.webkit.messageHandlers.velloranFirstScript.postMessage('first-script'),
  { once: true },
);
