// Benchmarks only: module scripts run before DOMContentLoaded, so this fires
// once the page's own code has run.
document.addEventListener(
  'DOMContentLoaded',
  () => window.webkit.messageHandlers.velloranFirstScript.postMessage(''),
  { once: true },
);
