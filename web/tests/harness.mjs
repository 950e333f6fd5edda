// What the browser tests share: a static server of the site folder on the
// loopback, which records every request, and a headless browser of
// Debian's, Chromium or (TR5_BROWSER=firefox) Firefox ESR over WebDriver
// BiDi, driven by puppeteer-core, with a profile of its own.
import { createServer } from 'node:http';
import { after, before } from 'node:test';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = fileURLToPath(new URL('.', import.meta.url));
export const root = resolve(here, '..', '..');
export const site = resolve(process.env.TR5_SITE || join(root, 'build', 'web', 'site'));

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
};

// A browser and a server of the site for the tests of one file, started
// before the first and ended after the last; `extra` as serve() takes it.
export function browserOnSite(extra = new Map()) {
  const on = {
    browser: null,
    server: null,
    // A new tab of `b` on the page with `query`, once its screen shows.
    async open(query = '?disk=fresh', { b = on.browser, viewport = null } = {}) {
      const page = await b.newPage();
      if (viewport) await page.setViewport(viewport);
      await visit(page, on.server.url + 'index.html' + query);
      await shown(page);
      return page;
    },
  };
  before(async () => {
    on.browser = await launch();
    on.server = await serve(site, extra);
  });
  after(async () => {
    await on.browser.close();
    await on.server.close();
  });
  return on;
}

// Serves `folder` at `prefix` as a plain static server does; `extra` maps a
// path below the prefix to bytes served besides (a test's key scripts).
// Every request is recorded, the ones outside the prefix too.
export async function serve(folder = site, extra = new Map(), prefix = '/') {
  const requests = [];
  servers.add(requests);
  const server = createServer((req, res) => {
    requests.push(req.url);
    const full = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (!full.startsWith(prefix)) return res.writeHead(404).end();
    const path = '/' + full.slice(prefix.length);
    if (extra.has(path)) {
      res.writeHead(200, { 'content-type': types[extname(path)] || 'application/octet-stream' });
      return res.end(extra.get(path));
    }
    const file = normalize(join(folder, path.endsWith('/') ? path + 'index.html' : path));
    if (!file.startsWith(folder + sep)) return res.writeHead(403).end();
    try {
      if (!statSync(file).isFile()) throw new Error('not a file');
      res.writeHead(200, { 'content-type': types[extname(file)] || 'application/octet-stream' });
      res.end(readFileSync(file));
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const origin = `http://127.0.0.1:${server.address().port}`;
  // Closing ends the kept-alive connections too: nothing answers any more.
  const close = () => new Promise((ok) => {
    servers.delete(requests);
    server.close(ok);
    server.closeAllConnections();
  });
  return { url: origin + prefix, origin, requests, close };
}

// The request lists of the servers still open, for telling whether a
// navigation reached any of them.
const servers = new Set();
const requestsSoFar = () => [...servers].reduce((n, requests) => n + requests.length, 0);

// Goes to `url`, done once the document is parsed: a test then waits for
// what the page itself tells (its first screen, its run's end), each with
// its own time limit, not for the browser's load event. The page's own
// scripts are deferred and start nothing the parse waits for, so a
// navigation that does not get that far in the time is the browser's or
// the driver's hitch: it is tried once more, saying so on standard error
// (and whether any server here was asked anything meanwhile).
export function visit(page, url) {
  return navigation(() => page.goto(url, { waitUntil: 'domcontentloaded' }), url);
}

export function reloadPage(page) {
  return navigation(() => page.reload({ waitUntil: 'domcontentloaded' }), page.url());
}

async function navigation(go, url) {
  const before = requestsSoFar();
  try {
    return await go();
  } catch (e) {
    if (e.name !== 'TimeoutError') throw e;
    const asked = requestsSoFar() !== before ? 'the servers were asked' : 'no server was asked';
    console.error(`# going to ${url} timed out (${e.message}; ${asked}): once more`);
    return go();
  }
}

export function chromiumPath() {
  return process.env.TR5_CHROMIUM || '/usr/bin/chromium';
}

export const browserName = process.env.TR5_BROWSER || 'chromium';
export const firefox = browserName === 'firefox';
// For a test of what only Chromium's DevTools protocol does here: phone
// emulation, downloads, going offline, the installability check.
export const chromiumOnly = firefox && 'it needs the DevTools protocol of Chromium';

function firefoxPath() {
  return process.env.TR5_FIREFOX || '/usr/bin/firefox-esr';
}

// A browser with a profile of its own, removed when it closes; or with
// `profile`, a folder the caller keeps (a browser restarted on it).
export async function launch({ profile } = {}) {
  const own = !profile;
  const folder = profile || mkdtempSync(join(tmpdir(), `tr5-${browserName}-`));
  // What the browser would keep in the user's cache folder stays in the profile.
  const env = { ...process.env, XDG_CACHE_HOME: join(folder, 'cache') };
  let browser;
  if (firefox) {
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: firefoxPath(), headless: true, userDataDir: folder, env,
      extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0 },
    });
  } else {
    const args = [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', `--user-data-dir=${folder}`,
      '--autoplay-policy=no-user-gesture-required',
    ];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, userDataDir: folder, env });
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    if (own) rmSync(folder, { recursive: true, force: true });
  };
  return browser;
}

// One key typed as a keyboard types it: a key event with its key and its
// text (puppeteer's keyboard.type sends no key event for a letter that is
// not on its own keyboard, as è in Chromium).
export async function typeKey(page, ch) {
  if (firefox) return page.keyboard.press(ch);
  const session = await page.createCDPSession();
  await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, text: ch, unmodifiedText: ch });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch });
  await session.detach();
}

export function scratchFolder(name) { return mkdtempSync(join(tmpdir(), `tr5-${name}-`)); }

// Waits, at most `timeout` ms, for the page to show its first screen.
export async function shown(page, timeout = 30000) {
  await page.waitForFunction(() => window.tr5 && window.tr5.shownAt, { timeout, polling: 50 });
}

// The native tr5 of the dev build, for what the page must equal.
export const nativeBin = resolve(process.env.TR5_NATIVE_BIN || join(root, 'build', 'dev', 'bin'));

// Runs `script` through native tr5 on the headless display (with tr5's
// `args`), on a fresh copy of the shipped disk with `files` (name to bytes)
// put in: its snapshots by name, the disk's files afterwards, and the exit status.
export function nativeRun(script, files = {}, args = []) {
  const scratch = mkdtempSync(join(tmpdir(), 'tr5-native-'));
  try {
    const disk = join(scratch, 'disk');
    const snaps = join(scratch, 'snaps');
    mkdirSync(snaps);
    cpSync(join(root, 'disk'), disk, { recursive: true });
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(disk, name), bytes);
    writeFileSync(join(scratch, 'keys'), script);
    const run = spawnSync(join(nativeBin, 'tr5'), ['--display', 'headless', '--disk', disk, ...args], {
      env: { ...process.env, TR5_KEYS: join(scratch, 'keys'), TR5_SNAPSHOTS: snaps },
      encoding: 'utf8',
      timeout: 120000,
    });
    const snapshots = {};
    for (const file of readdirSync(snaps))
      if (file.endsWith('.json')) snapshots[file.slice(0, -5)] = JSON.parse(readFileSync(join(snaps, file), 'utf8'));
    const left = {};
    for (const file of readdirSync(disk)) left[file] = new Uint8Array(readFileSync(join(disk, file)));
    return { status: run.status, snapshots, files: left, stderr: run.stderr };
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

// Opens the page in test mode on `script` (served beside the page) and
// waits for the run's end: its snapshots, exit status and the screen shown
// then. `query` is added to the page's address; `init` runs in the page
// before its own scripts.
export async function pageRun(browser, script, { fresh = true, timeout = 120000, query = '', init = null } = {}) {
  const server = await serve(site, new Map([['/test-keys/script.keys', script]]));
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  try {
    if (init) await page.evaluateOnNewDocument(init);
    await visit(page, `${server.url}index.html?keys=test-keys/script.keys${fresh ? '&disk=fresh' : ''}${query}`);
    await page.waitForFunction(() => window.tr5 && window.tr5.exit !== null, { timeout, polling: 100 });
    return await page.evaluate(() => {
      const files = {};
      for (const name of window.tr5.files()) files[name] = Array.from(window.tr5.read(name));
      return { status: window.tr5.exit, snapshots: window.tr5.snapshots, files, runMs: window.tr5.runMs, title: document.title,
               module: window.tr5.module, screen: window.tr5.screen() };
    }).then((run) => ({ ...run, errors }));
  } finally {
    await page.close();
    await server.close();
  }
}
