// The page's channels to the host: window.__velloranHost.invoke, .shell and
// .listen each post one text message and return the host's answer. This
// script runs in the top frame only, before the page's own code, and is the
// only holder of the key the host requires in front of every message (see
// page_key.hpp): frames get neither the key nor this object.
(() => {
  if (window.__velloranHost) return;
  const key = '__VELLORAN_PAGE_KEY__';
  const handlers = window.webkit && window.webkit.messageHandlers;
  if (!handlers) return;
  const channel = (name) => {
    const handler = handlers[name];
    // Taken now: later changes to the handler's prototype cannot reroute it.
    const post = handler.postMessage.bind(handler);
    return (message) => post(key + String(message));
  };
  const host = { invoke: channel('invoke'), shell: channel('shell'), listen: channel('velloranListen') };
  Object.defineProperty(window, '__velloranHost', { value: Object.freeze(host) });
})();
