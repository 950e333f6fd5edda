// What the page tells a person, and only when it is true: a disk that lasts
// only as long as the tab, a browser that promises nothing (asked only once
// a file of the user's is saved), sound that cannot start, a browser that
// lacks WebAssembly; and that the page installs as an app.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserOnSite, chromiumOnly, reloadPage, shown, visit } from './harness.mjs';

const on = browserOnSite(new Map([['/test-keys/menu.keys', 'snap menu\n']]));

const notices = (page) => page.$$eval('#notices .notice', (lines) => lines.map((l) => l.firstChild.textContent));
const note = (page) => page.$eval('#note', (e) => e.textContent);
const userFile = (page, text) => page.evaluate((t) => window.tr5.write('appunti.txt', new TextEncoder().encode(t)), text);

// The browser's answer to persist(), and how often it was asked.
function storageAnswering(granted) {
  return (answer) => {
    window.__persistAsked = 0;
    navigator.storage.persisted = async () => false;
    navigator.storage.persist = async () => { ++window.__persistAsked; return answer; };
  };
}

// `body` on a fresh disk in a tab of a browser context of its own, whose
// browser answers persist() with `granted`.
async function withStorageAnswering(granted, body) {
  const context = await on.browser.createBrowserContext();
  const page = await context.newPage();
  try {
    await page.evaluateOnNewDocument(storageAnswering(), granted);
    await visit(page, on.server.url + 'index.html?disk=fresh');
    await shown(page);
    await body(page);
  } finally {
    await context.close();
  }
}

test('without IndexedDB the disk lives in memory, and one lasting line says files last only while the tab is open', async () => {
  const context = await on.browser.createBrowserContext();
  const page = await context.newPage();
  try {
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', { get() { throw new Error('no IndexedDB here'); } });
      window.__persistAsked = 0;
      navigator.storage.persist = async () => { ++window.__persistAsked; return false; };
    });
    await visit(page, on.server.url + 'index.html');
    await shown(page);
    await userFile(page, 'in memoria\r\n');
    assert.deepEqual(await page.evaluate(() => Array.from(window.tr5.read('appunti.txt'))),
                     Array.from(new TextEncoder().encode('in memoria\r\n')));
    // The menu writes its files too; the line stays, and nothing else is asked.
    await page.click('canvas');
    await page.keyboard.press('m');
    await new Promise((ok) => setTimeout(ok, 500));
    assert.deepEqual(await notices(page), ['Il browser non conserva il disco: i file durano finché la scheda resta aperta.']);
    assert.equal(await page.$('#notices .close'), null);
    assert.equal(await page.evaluate(() => window.__persistAsked), 0);
  } finally {
    await context.close();
  }
});

test('persistence is asked for once a file of the user\'s is saved, never on load; refused, one line says so once', async () => {
  await withStorageAnswering(false, async (page) => {
    // The launcher's own files are not the user's.
    await visit(page, on.server.url + 'index.html?keys=test-keys/menu.keys');
    await page.waitForFunction(() => window.tr5.exit !== null, { timeout: 30000, polling: 100 });
    await visit(page, on.server.url + 'index.html');
    await shown(page);
    assert.equal(await page.evaluate(() => window.__persistAsked), 0);
    assert.deepEqual(await notices(page), []);
    await userFile(page, 'uno\r\n');
    await page.waitForFunction(() => document.querySelector('#notices .notice'), { timeout: 10000, polling: 50 });
    assert.deepEqual(await notices(page), ['Il browser potrebbe cancellare il disco quando gli manca spazio.']);
    await userFile(page, 'due\r\n');
    assert.equal(await page.evaluate(() => window.__persistAsked), 1);
    // Closed by its button; and not shown on the next visit.
    await page.click('#notices .close');
    assert.deepEqual(await notices(page), []);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas');
    await reloadPage(page);
    await shown(page);
    await userFile(page, 'tre\r\n');
    await new Promise((ok) => setTimeout(ok, 300));
    assert.equal(await page.evaluate(() => window.__persistAsked), 1);
    assert.deepEqual(await notices(page), []);
  });
});

test('persistence granted: asked once after the user\'s first file, and nothing is said', async () => {
  await withStorageAnswering(true, async (page) => {
    await userFile(page, 'uno\r\n');
    await page.waitForFunction(() => window.__persistAsked === 1, { timeout: 10000, polling: 50 });
    await new Promise((ok) => setTimeout(ok, 300));
    assert.deepEqual(await notices(page), []);
    assert.equal(await note(page), '');
  });
});

test('sound that cannot start (a context that stays suspended) says so once, in the page\'s note', async () => {
  const page = await on.browser.newPage();
  try {
    await page.evaluateOnNewDocument(() => {
      const Real = window.AudioContext;
      window.AudioContext = class extends Real {
        get state() { return 'suspended'; }
        resume() { return new Promise(() => {}); }
      };
      window.__silentSaid = 0;
      new MutationObserver(() => {
        if (document.getElementById('note').textContent.startsWith('Il suono non parte')) ++window.__silentSaid;
      }).observe(document, { subtree: true, childList: true, characterData: true });
    });
    await visit(page, on.server.url + 'index.html?disk=fresh');
    await shown(page);
    await page.click('canvas');
    await page.waitForFunction(() => document.getElementById('note').textContent.startsWith('Il suono non parte'),
                               { timeout: 10000, polling: 100 });
    await page.keyboard.press('ArrowDown');
    await page.click('canvas');
    await page.keyboard.press('ArrowUp');
    await new Promise((ok) => setTimeout(ok, 3500));
    assert.equal(await page.evaluate(() => window.__silentSaid), 1);
    // The disk goes on all the same.
    assert.ok(await page.evaluate(() => window.tr5.screen().text.some((t) => t.includes('Didattica: Elemquiz'))));
  } finally {
    await page.close();
  }
});

test('a browser without WebAssembly is told in one plain sentence which feature is missing', async () => {
  for (const query of ['index.html?disk=fresh', 'index.html?keys=test-keys/menu.keys&disk=fresh']) {
    const page = await on.browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    try {
      await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
      await visit(page, on.server.url + query);
      await page.waitForFunction(() => !document.getElementById('screen-note').hidden, { timeout: 10000, polling: 50 });
      assert.equal(await page.$eval('#screen-note', (e) => e.textContent),
                   'Il disco non può partire: questo browser non ha WebAssembly, che la pagina richiede.');
      assert.deepEqual(errors, []);
      if (query.includes('keys=')) assert.equal(await page.evaluate(() => window.tr5.exit), 2);
    } finally {
      await page.close();
    }
  }
});

test('the page installs as an app: Chromium finds no installability error', { skip: chromiumOnly }, async () => {
  const page = await on.browser.newPage();
  try {
    await visit(page, on.server.url + 'index.html?disk=fresh');
    await shown(page);
    await page.waitForFunction(async () => (await navigator.serviceWorker.ready).active !== null, { timeout: 20000, polling: 200 });
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = await (await fetch(on.server.url + 'manifest.webmanifest')).json();
    assert.equal(manifest.display, 'standalone');
    assert.deepEqual(manifest.icons.map((i) => i.sizes), ['192x192', '512x512']);
  } finally {
    await page.close();
  }
});
