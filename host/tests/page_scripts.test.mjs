// The scripts the host adds to every page load, run against a minimal window:
// the link rules and the event hub, without starting the program.

import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import vm from 'node:vm';

const scriptDir = resolve(import.meta.dirname, '../src/platform/scripts');
const source = (name) => readFileSync(resolve(scriptDir, name), 'utf8');

// What the host's message handlers receive, by handler; the channels are the
// bridge script's, so every message carries the key.
const key = '0123456789abcdef0123456789abcdef';

function fakeWindow() {
  const posted = { invoke: [], shell: [], velloranListen: [] };
  const listeners = {};
  const handler = (name) => ({
    postMessage(message) {
      posted[name].push(message);
      return Promise.resolve(name);
    },
  });
  const window = {
    addEventListener: (type, listener) => (listeners[type] = listener),
    webkit: {
      messageHandlers: { invoke: handler('invoke'), shell: handler('shell'), velloranListen: handler('velloranListen') },
    },
  };
  run(source('bridge.js').replace('__VELLORAN_PAGE_KEY__', key), window);
  const unkeyed = (name) => posted[name].map((message) => (message.startsWith(key) ? message.slice(key.length) : null));
  return { window, posted, listeners, unkeyed };
}

function run(script, window, extra = {}) {
  vm.runInNewContext(script, { window, URL, setTimeout, Object, String, ...extra });
}

describe('bridge', () => {
  it('puts the key in front of every message on each channel', async () => {
    const { window, unkeyed } = fakeWindow();
    assert.equal(await window.__velloranHost.invoke('{"command":"get_app_version"}'), 'invoke');
    await window.__velloranHost.shell('{"op":"open_url"}');
    await window.__velloranHost.listen('file://open-external');
    assert.deepEqual(unkeyed('invoke'), ['{"command":"get_app_version"}']);
    assert.deepEqual(unkeyed('shell'), ['{"op":"open_url"}']);
    assert.deepEqual(unkeyed('velloranListen'), ['file://open-external']);
  });

  it('keeps its channels when the page changes the handlers afterwards', async () => {
    const { window, unkeyed } = fakeWindow();
    window.webkit.messageHandlers.invoke.postMessage = () => Promise.reject('rerouted');
    window.webkit.messageHandlers.invoke = undefined;
    await window.__velloranHost.invoke('x');
    assert.deepEqual(unkeyed('invoke'), ['x']);
    assert.throws(() => {
      'use strict';
      Object.defineProperty(window, '__velloranHost', { value: {} });
    });
    assert.ok(Object.isFrozen(window.__velloranHost));
  });
});

function anchor({ href, target = '' }) {
  return {
    nodeName: 'A',
    target,
    hasAttribute: (name) => name === 'href' && href !== undefined,
    href: href === undefined ? '' : new URL(href, 'velloran://app/index.html').href,
  };
}

function click(listeners, link, modifiers = {}) {
  let prevented = false;
  const event = {
    defaultPrevented: false,
    button: 0,
    metaKey: false,
    altKey: false,
    ctrlKey: false,
    shiftKey: false,
    ...modifiers,
    composedPath: () => [{ nodeName: 'SPAN' }, ...(link ? [link] : []), { nodeName: 'BODY' }],
    preventDefault: () => (prevented = true),
  };
  listeners.click(event);
  return prevented;
}

describe('link opener', () => {
  const cases = [
    // [what, link, modifiers, opened]
    ['https link with target _blank', { href: 'https://example.org/a', target: '_blank' }, {}, 'https://example.org/a'],
    ['http link with Ctrl', { href: 'http://example.org/' }, { ctrlKey: true }, 'http://example.org/'],
    ['mailto link with Shift', { href: 'mailto:a@example.org' }, { shiftKey: true }, 'mailto:a@example.org'],
    ['tel link with target _blank', { href: 'tel:+1234', target: '_blank' }, {}, 'tel:+1234'],
    ['plain click on a web link', { href: 'https://example.org/' }, {}, null],
    ['file link with target _blank', { href: 'file:///etc/hostname', target: '_blank' }, {}, null],
    ['in-page anchor with target _blank', { href: '#heading', target: '_blank' }, {}, null],
    ['link without href', { target: '_blank' }, {}, null],
    ['already handled click', { href: 'https://example.org/', target: '_blank' }, { defaultPrevented: true }, null],
    ['middle button', { href: 'https://example.org/', target: '_blank' }, { button: 1 }, null],
    ['Meta held', { href: 'https://example.org/', target: '_blank' }, { metaKey: true }, null],
    ['Alt held', { href: 'https://example.org/', target: '_blank' }, { altKey: true }, null],
  ];
  for (const [what, link, modifiers, opened] of cases) {
    it(what, () => {
      const { window, posted, listeners, unkeyed } = fakeWindow();
      run(source('link_opener.js'), window);
      const prevented = click(listeners, anchor(link), modifiers);
      if (opened === null) {
        assert.equal(prevented, false);
        assert.deepEqual(posted.shell, []);
      } else {
        assert.equal(prevented, true);
        assert.deepEqual(unkeyed('shell').map((m) => JSON.parse(m)), [{ op: 'open_url', args: { url: opened } }]);
      }
    });
  }

  it('ignores clicks outside links', () => {
    const { window, posted, listeners } = fakeWindow();
    run(source('link_opener.js'), window);
    assert.equal(click(listeners, null, { ctrlKey: true }), false);
    assert.deepEqual(posted.shell, []);
  });
});

describe('event hub', () => {
  function hub(held = []) {
    const fake = fakeWindow();
    const deferred = [];
    const script = source('events.js').replace('__VELLORAN_HELD_EVENTS__', JSON.stringify(held));
    run(script, fake.window, { Object, Map, Set, setTimeout: (fn) => deferred.push(fn) });
    return { events: fake.window.__velloranEvents, unkeyed: fake.unkeyed, window: fake.window, deferred };
  }

  it('delivers to every listener until each unlistens', () => {
    const { events } = hub();
    const seen = [];
    const stopA = events.listen('file://open-external', (p) => seen.push(['a', p]));
    events.listen('file://open-external', (p) => seen.push(['b', p]));
    events.listen('other', (p) => seen.push(['other', p]));
    events.dispatch('file://open-external', 'Plan.md');
    stopA();
    events.dispatch('file://open-external', 'Next.md');
    assert.deepEqual(seen, [['a', 'Plan.md'], ['b', 'Plan.md'], ['b', 'Next.md']]);
  });

  it('treats the same handler listening twice as two subscriptions', () => {
    const { events } = hub();
    const seen = [];
    const handler = (p) => seen.push(p);
    const first = events.listen('e', handler);
    events.listen('e', handler);
    first();
    events.dispatch('e', 1);
    assert.deepEqual(seen, [1]);
  });

  it('keeps delivering when one listener throws', () => {
    const { events, deferred } = hub();
    const seen = [];
    events.listen('e', () => {
      throw new Error('listener failed');
    });
    events.listen('e', (p) => seen.push(p));
    events.dispatch('e', 'x');
    assert.deepEqual(seen, ['x']);
    // The failure is still reported, later, instead of being swallowed.
    assert.equal(deferred.length, 1);
    assert.throws(deferred[0], /listener failed/);
  });

  it('tells the host once per event that the page listens', () => {
    const { events, unkeyed } = hub();
    events.listen('file://open-external', () => {});
    events.listen('file://open-external', () => {});
    events.listen('window://close-requested', () => {});
    assert.deepEqual(unkeyed('velloranListen'), ['file://open-external', 'window://close-requested']);
  });

  it('says which events the host holds for the page until each is sent', () => {
    const { events } = hub(['file://open-external']);
    assert.equal(events.held('file://open-external'), true);
    assert.equal(events.held('window://close-requested'), false);
    events.dispatch('file://open-external', 'Plan.md');
    assert.equal(events.held('file://open-external'), false);
  });

  it('cannot be replaced by the page', () => {
    const { events, window } = hub();
    assert.throws(() => {
      'use strict';
      Object.defineProperty(window, '__velloranEvents', { value: {} });
    });
    assert.equal(window.__velloranEvents, events);
  });
});

describe('start-up record', () => {
  // The host writes the record's JSON text as a string literal (ASCII only).
  const literal = (record) =>
    JSON.stringify(JSON.stringify(record)).replace(/[\u007f-\uffff]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
  const startup = (record, session = null) => {
    const window = {};
    const script = source('startup.js')
      .replace('__VELLORAN_STARTUP_SETTINGS__', literal(record))
      .replace('__VELLORAN_STARTUP_SESSION__', literal(session));
    run(script, window, { JSON });
    return window;
  };

  for (const [name, record] of [
    ['none', null],
    ['a record', { themeName: 'sepia', editorFontSize: 20 }],
    ['text that would end a script or a line', { note: '</script>"\'\u2028\u2029\n', 'caf\u00e9': '\u{1F600}' }],
  ]) {
    it(`hands the page ${name} as stored`, () => {
      assert.deepEqual(startup(record).__velloranStartup.settings, record);
    });
  }

  it('hands the page the last session beside the settings', () => {
    const session = { tabs: [{ path: '/home/u/caf\u00e9.md', cursor: 4, top: 0 }], active: 0 };
    const { settings, session: given } = startup({ themeName: 'nord' }, session).__velloranStartup;
    assert.deepEqual(given, session);
    assert.deepEqual(settings, { themeName: 'nord' });
  });

  it('keeps a stored "__proto__" a key of the record, as a command reply would', () => {
    const { settings } = startup(JSON.parse('{"__proto__": {"themeName": "nord"}, "density": "compact"}')).__velloranStartup;
    assert.deepEqual(Object.keys(settings), ['__proto__', 'density']);
    assert.equal(settings.themeName, undefined);
  });

  it('cannot be replaced by the page', () => {
    const window = startup({ themeName: 'sepia' });
    const record = window.__velloranStartup;
    assert.throws(() => {
      'use strict';
      Object.defineProperty(window, '__velloranStartup', { value: {} });
    });
    assert.ok(Object.isFrozen(record));
    assert.equal(window.__velloranStartup, record);
  });
});
