// Opens a view of the built page in Debian's Chromium (one browser per test
// file, see useChromium) with a fake host that answers commands from a table,
// records every call and can send host events.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, inject } from 'vitest';
import { launchChromium } from '../../../tests/support/chromium.mjs';
import { countInk } from '../../../tests/support/ink.mjs';
import { DEFAULT_CONFIG } from '../../src/shared/config';
import type { CommandName, EventName } from '../../src/shared/protocol';

declare global {
  interface Window {
    /** countInk of tests/support/ink.mjs, in every view under test. */
    __countInk: typeof countInk;
  }
}

export interface HostCall {
  command: CommandName;
  args: Record<string, unknown>;
}

export interface ViewOptions extends PageOptions {
  /**
   * Answers by command name (any value, to feed the view what an older or
   * faulty host might send); a missing name fails like an unknown host command.
   */
  answers?: Partial<Record<CommandName, unknown>>;
  /** Commands that fail with the given error text. */
  failures?: Partial<Record<CommandName, string>>;
  /** Commands whose answers are held back from the start, until releaseCommand. */
  held?: CommandName[];
}

let browser: Browser | undefined;
const contexts: BrowserContext[] = [];

/** Chromium for the calling test file: launched before its tests, each test's pages closed after it. */
export function useChromium(): void {
  beforeAll(async () => {
    browser = await launchChromium();
  });
  afterEach(async () => {
    for (const context of contexts.splice(0)) await context.close();
  });
  afterAll(async () => {
    await browser?.close();
    browser = undefined;
  });
}

export interface PageOptions {
  viewport?: { width: number; height: number };
  deviceScaleFactor?: number;
  /** The browser's language; "en-US" unless given. */
  locale?: string;
  /** The desktop's colour scheme as the dark-mode media query reports it; light unless given. */
  colorScheme?: 'dark' | 'light';
  /** Opens another page of this context (sharing its web storage) instead of a context of its own. */
  context?: BrowserContext;
}

/** A page (closed after the test), in a context of its own unless one is given. */
export async function newPage(options: PageOptions = {}): Promise<Page> {
  if (options.context) return options.context.newPage();
  if (!browser) throw new Error('useChromium() launches the browser for a test file');
  const context = await browser.newContext({
    viewport: options.viewport ?? { width: 800, height: 600 },
    deviceScaleFactor: options.deviceScaleFactor ?? 1,
    locale: options.locale ?? 'en-US',
    colorScheme: options.colorScheme ?? 'light',
  });
  contexts.push(context);
  return context.newPage();
}

/** Installed into the page before any of its scripts run. */
function installFakeHost(opts: { answers: Record<string, unknown>; failures: Record<string, string>; held: string[] }) {
  type Handler = (p: unknown) => void;
  const handlers = new Map<string, Set<Handler>>();
  const w = window as unknown as Record<string, unknown>;
  const calls: { command: string; args: unknown }[] = [];
  const deliver = (event: string, payload: unknown) => {
    for (const h of [...(handlers.get(event) ?? [])]) h(structuredClone(payload));
  };
  w.__fakeHostCalls = calls;
  w.__fakeHostEmitted = [] as { event: string; payload: unknown }[];
  w.__fakeHostDeliver = deliver;
  w.__fakeHostAnswers = opts.answers;
  const listening = new Set<string>();
  w.__fakeHostListening = listening;
  // Commands whose answers are held back, with the answers waiting to be given.
  const held = new Map<string, (() => void)[]>(opts.held.map((command) => [command, []]));
  w.__fakeHostHold = (command: string) => held.set(command, held.get(command) ?? []);
  w.__fakeHostRelease = (command: string) => {
    const waiting = held.get(command) ?? [];
    held.delete(command);
    for (const give of waiting) give();
  };
  const answer = (command: string): Promise<unknown> => {
    if (command in opts.failures) return Promise.reject(opts.failures[command]);
    const answers = w.__fakeHostAnswers as Record<string, unknown>;
    if (command in answers) return Promise.resolve(structuredClone(answers[command]));
    return Promise.reject(`Command ${command} not found`);
  };
  w.__quilletFakeHost = {
    invoke(command: string, args: Record<string, unknown>) {
      calls.push({ command, args: structuredClone(args) });
      const waiting = held.get(command);
      if (waiting) return new Promise((resolve, reject) => waiting.push(() => void answer(command).then(resolve, reject)));
      return answer(command);
    },
    listen(event: string, handler: Handler) {
      listening.add(event);
      if (!handlers.has(event)) handlers.set(event, new Set());
      handlers.get(event)!.add(handler);
      return () => handlers.get(event)!.delete(handler);
    },
    emit(event: string, payload: unknown) {
      (w.__fakeHostEmitted as unknown[]).push({ event, payload });
      deliver(event, payload ?? null);
    },
  };
}

export class ViewUnderTest {
  constructor(readonly page: Page) {}

  calls(): Promise<HostCall[]> {
    return this.page.evaluate(() => (window as unknown as { __fakeHostCalls: HostCall[] }).__fakeHostCalls);
  }

  emitted(): Promise<{ event: string; payload: unknown }[]> {
    return this.page.evaluate(() => (window as unknown as { __fakeHostEmitted: { event: string; payload: unknown }[] }).__fakeHostEmitted);
  }

  /** Delivers a host event to the page's listeners. */
  hostEvent(event: EventName, payload: unknown): Promise<void> {
    return this.page.evaluate(
      ([e, p]) => (window as unknown as { __fakeHostDeliver: (e: string, p: unknown) => void }).__fakeHostDeliver(e as string, p),
      [event, payload] as const,
    );
  }

  /** Holds back the answers to a command until releaseCommand. */
  holdCommand(command: CommandName): Promise<void> {
    return this.page.evaluate((c) => (window as unknown as { __fakeHostHold: (c: string) => void }).__fakeHostHold(c), command);
  }

  /** Gives the held answers to a command, and answers it at once from now on. */
  releaseCommand(command: CommandName): Promise<void> {
    return this.page.evaluate((c) => (window as unknown as { __fakeHostRelease: (c: string) => void }).__fakeHostRelease(c), command);
  }

  /** Waits until the page has subscribed to an event at least once. */
  async waitForListener(event: string, timeoutMs = 5000): Promise<void> {
    await this.page.waitForFunction((e) => (window as unknown as { __fakeHostListening: Set<string> }).__fakeHostListening.has(e), event, {
      timeout: timeoutMs,
    });
  }

  async waitForCall(command: CommandName, timeoutMs = 5000): Promise<HostCall> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const found = (await this.calls()).find((c) => c.command === command);
      if (found) return found;
      if (Date.now() > deadline) throw new Error(`no ${command} call within ${timeoutMs} ms`);
      await new Promise((r) => setTimeout(r, 20));
    }
  }
}

/** Opens index.html with the given fragment ('' for the overlay). */
export async function openView(fragment: string, options: ViewOptions = {}): Promise<ViewUnderTest> {
  const page = await newPage(options);
  await page.addInitScript({ content: `window.__countInk = ${countInk.toString()};` });
  // Every view asks for the desktop's setting and tells its theme at start,
  // and the settings view asks to be shown: by default the fake host answers
  // these as a host on a bare X server does (it cannot tell the setting), and
  // tells a build that updates itself.
  await page.addInitScript(installFakeHost, {
    answers: {
      get_config: DEFAULT_CONFIG,
      get_system_theme: null,
      apply_app_theme: null,
      reveal_settings_window: null,
      is_package_managed: false,
      ...(options.answers ?? {}),
    },
    failures: options.failures ?? {},
    held: options.held ?? [],
  });
  await page.goto(`${inject('baseUrl')}index.html${fragment}`);
  return new ViewUnderTest(page);
}
