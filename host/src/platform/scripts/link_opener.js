// Web and mail links go to the system's handler instead of replacing the page:
// a primary click, not already handled, without Meta or Alt, on a link with an
// href that asks for a new window (target "_blank", or Ctrl or Shift held).
(() => {
  const external = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) => node && node.nodeName === 'A');
    if (!link || !link.hasAttribute('href') || !link.href) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.href);
    } catch {
      return;
    }
    if (!external.has(url.protocol)) return;
    event.preventDefault();
    const host = window.__velloranHost;
    if (host) host.shell(JSON.stringify({ op: 'open_url', args: { url: url.href } })).catch(() => {});
  });
})();
