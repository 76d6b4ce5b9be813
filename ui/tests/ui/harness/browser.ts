import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, inject } from 'vitest';
import { installFakeHost, type FakeHostSetup, type FakeHostState } from './fakeHost';

/** Debian's Chromium, kept off the network: the page must never need it. */
export function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-dev-shm-usage',
    ],
  });
}

export interface App {
  context: BrowserContext;
  page: Page;
  /** A snapshot of the fake host's state. */
  host(): Promise<FakeHostState>;
  /** Emits a host-to-page event. */
  emit(event: string, payload: unknown): Promise<void>;
  close(): Promise<void>;
}

/**
 * Opens the built page in a fresh context with an in-memory host.
 * Waits until the workspace is on screen unless `waitFor` says otherwise.
 */
export async function openApp(
  browser: Browser,
  setup: FakeHostSetup = {},
  options: OpenOptions = {},
): Promise<App> {
  const context = await browser.newContext({
    viewport: options.viewport ?? { width: 1440, height: 900 },
    reducedMotion: options.reducedMotion ?? 'no-preference',
  });
  // The host's picture route: bytes of the pictures the fake disk holds, 404 for the rest.
  await context.route(/\/local-image\?/, (route) => {
    const path = new URL(route.request().url()).searchParams.get('path') ?? '';
    const image = setup.images?.[path];
    if (image === undefined) return route.fulfill({ status: 404, contentType: 'text/plain', body: 'not found' });
    return route.fulfill({
      status: 200,
      contentType: 'image/png',
      headers: { 'cache-control': 'no-store' },
      body: Buffer.from(image, 'base64'),
    });
  });
  const page = await context.newPage();
  await page.addInitScript(recordPolicyViolations);
  await page.addInitScript(installFakeHost, { appVersion: inject('appVersion'), ...setup });
  await options.beforeLoad?.(page);
  await page.goto(inject('baseUrl'));
  if (options.waitFor !== '') await page.waitForSelector(options.waitFor ?? '#root > *');
  return {
    context,
    page,
    host: () => page.evaluate(() => JSON.parse(JSON.stringify(window.__fakeHost.state))),
    emit: (event, payload) => page.evaluate(([e, p]) => window.__fakeHost.emit(e, p), [event, payload] as const),
    close: async () => {
      const violations = await page.evaluate(() => window.__policyViolations ?? []).catch(() => []);
      await context.close();
      // The program serves the page with the same policy: what it refuses
      // here is broken there.
      if (violations.length > 0) throw new Error(`the page broke its content-security policy: ${violations.join(', ')}`);
    },
  };
}

declare global {
  interface Window {
    __policyViolations?: string[];
  }
}

/** Runs in every frame: collects each refusal of the page's policy in the top frame. */
function recordPolicyViolations() {
  document.addEventListener('securitypolicyviolation', (event) => {
    const report = `${event.effectiveDirective} refused ${event.blockedURI || 'inline code'}`;
    try {
      (window.top!.__policyViolations ??= []).push(report);
    } catch {
      (window.__policyViolations ??= []).push(report);
    }
  });
}

export interface OpenOptions {
  waitFor?: string;
  viewport?: { width: number; height: number };
  /** The desktop's motion preference as the page's media queries see it. */
  reducedMotion?: 'reduce' | 'no-preference';
  /** Runs once the page exists, before it loads (to add init scripts that watch it load). */
  beforeLoad?: (page: Page) => Promise<void>;
}

export interface AppPerTest {
  /** Opens the page for the running test; it is closed when the test ends. */
  open(setup?: FakeHostSetup, options?: OpenOptions): Promise<App>;
  /** The app the running test opened. */
  readonly current: App;
}

/** One browser for the test file, and a fresh page with its own fake host per test. */
export function appPerTest(): AppPerTest {
  let browser: Browser | undefined;
  let current: App | undefined;
  beforeAll(async () => {
    browser = await launchBrowser();
  });
  afterEach(async () => {
    await current?.close();
    current = undefined;
  });
  afterAll(async () => {
    await browser?.close();
  });
  return {
    async open(setup, options) {
      if (!browser) throw new Error('the browser is not running');
      current = await openApp(browser, setup, options);
      return current;
    },
    get current() {
      if (!current) throw new Error('no app is open in this test');
      return current;
    },
  };
}
