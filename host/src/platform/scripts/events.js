// Host-to-page events. The host calls dispatch(); the page listens through its
// transport. Defined before the page's code and not replaceable by it.
(() => {
  if (window.__velloranEvents) return;
  const listeners = new Map();
  // Events the host holds for this page from its start, sent once the page
  // listens (a document named on the command line): the page may wait for
  // them rather than first draw what they replace.
  const held = new Set(__VELLORAN_HELD_EVENTS__);
  // Tells the host, once per event, that the page now listens to it, so an
  // event raised before the page was ready is delivered instead of lost.
  const announced = new Set();
  const announce = (event) => {
    if (announced.has(event)) return;
    announced.add(event);
    const host = window.__velloranHost;
    if (host) host.listen(String(event));
  };
  const events = {
    listen(event, handler) {
      let handlers = listeners.get(event);
      if (!handlers) listeners.set(event, (handlers = new Set()));
      // A wrapper per subscription: the same handler listening twice is two
      // subscriptions, each ended by its own unlisten.
      const subscription = (payload) => handler(payload);
      handlers.add(subscription);
      announce(event);
      return () => {
        handlers.delete(subscription);
      };
    },
    held(event) {
      return held.has(event);
    },
    dispatch(event, payload) {
      held.delete(event);
      const handlers = listeners.get(event);
      if (!handlers) return;
      for (const handler of [...handlers]) {
        try {
          handler(payload);
        } catch (error) {
          // One failing listener must not starve the others; still report it.
          setTimeout(() => {
            throw error;
          });
        }
      }
    },
  };
  Object.defineProperty(window, '__velloranEvents', { value: Object.freeze(events) });
})();
