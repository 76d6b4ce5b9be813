// What the host read for the page before it started, so the page draws its
// first frame with it instead of asking and drawing again: the stored
// settings record, null when there is none the host could read, and the tabs
// of the window last closed normally, null when there are none. Top frame
// only; defined before the page's code and not replaceable by it.
(() => {
  if (window.__velloranStartup) return;
  // Parsed from JSON text, as a command's reply is: written as a literal, a
  // stored "__proto__" key would set the record's prototype instead of
  // staying a key.
  const startup = {
    settings: JSON.parse(__VELLORAN_STARTUP_SETTINGS__),
    session: JSON.parse(__VELLORAN_STARTUP_SESSION__),
  };
  Object.defineProperty(window, '__velloranStartup', { value: Object.freeze(startup) });
})();
