// The page as a user meets it: keys on the canvas, files that outlive the
// tab and the browser, and nothing fetched from outside the site's folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { browserOnSite, chromiumOnly, firefox, launch, reloadPage, root, scratchFolder, serve, shown, site, typeKey, visit } from './harness.mjs';

const on = browserOnSite(new Map([
  ['/test-keys/menu.keys', 'snap menu\n'],
  // Elemquiz and back: the menu writes its settings and program.bat.
  ['/test-keys/write.keys', 'key Down\nkey Enter\nwait 3\nkeys f\nsnap back\n'],
]));

const row = (screen, r) => screen.text[r - 1];
const attrs = (screen, r, col, len) => screen.attr[r - 1].slice(2 * (col - 1), 2 * (col - 1 + len));

async function screen(page) { return page.evaluate(() => window.tr5.screen()); }

test('a key typed on the canvas reaches the menu', async () => {
  const page = await on.open();
  try {
    const before = await screen(page);
    // Named as the window names it.
    await page.waitForFunction(() => document.title === 'TR 5 - menu', { timeout: 5000, polling: 50 });
    const entry = before.text.findIndex((t) => t.includes('Didattica: Elemquiz')) + 1;
    assert.ok(entry > 0);
    const col = row(before, entry).indexOf('Didattica') + 1;
    await page.click('canvas');
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(
      (r, c, was) => window.tr5.screen().attr[r - 1].slice(2 * (c - 1), 2 * c) !== was,
      { timeout: 10000, polling: 50 }, entry, col, attrs(before, entry, col, 1));
    const after = await screen(page);
    // The bar moved down onto the entry.
    assert.equal(attrs(after, entry, col, 1), attrs(before, entry - 1, col, 1));
  } finally {
    await page.close();
  }
});

test('a link with ?run=elemquiz opens the chemistry test, and leaving it brings the menu', async () => {
  const page = await on.open('?run=elemquiz&disk=fresh');
  try {
    await page.waitForFunction(() => document.title === 'TR 5 - elemquiz' && window.tr5.screen().mode === 'graphics',
                               { timeout: 20000, polling: 50 });
    await page.click('canvas');
    await page.keyboard.press('f');
    await page.waitForFunction(() => window.tr5.screen().text.some((t) => t.includes('Didattica: Elemquiz')),
                               { timeout: 20000, polling: 50 });
    assert.equal(await page.evaluate(() => document.title), 'TR 5 - menu');
  } finally {
    await page.close();
  }
});

test('the menu\'s cursor blinks on the canvas, and its cell is all that blinks', async () => {
  const page = await on.open();
  try {
    // Pictures of the canvas as they change, until one is the picture before
    // the last again (the blink's other half): where those two differ.
    const blink = await page.evaluate(async () => {
      const canvas = document.getElementById('canvas');
      const context = canvas.getContext('2d');
      const { width: w, height: h } = canvas;
      const picture = () => new Uint32Array(context.getImageData(0, 0, w, h).data.buffer);
      const differ = (a, b) => {
        let x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (let i = 0; i < a.length; ++i) {
          if (a[i] === b[i]) continue;
          const x = i % w, y = Math.floor(i / w);
          x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
        }
        return x1 < 0 ? null : { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1 };
      };
      const seen = [picture()];
      for (const until = performance.now() + 5000; performance.now() < until;) {
        await new Promise((ok) => setTimeout(ok, 20));
        const now = picture();
        if (!differ(now, seen[seen.length - 1])) continue;
        seen.push(now);
        if (seen.length >= 3 && !differ(now, seen[seen.length - 3])) return { w, h, box: differ(now, seen[seen.length - 2]) };
        if (seen.length > 3) seen.shift();
      }
      return { w, h, box: null };
    });
    assert.ok(blink.box, 'the cursor did not blink');
    // One cell of 80 x 25, where the menu leaves its cursor (row 24, column 1).
    assert.ok(blink.box.w <= blink.w / 80 + 2 && blink.box.h <= blink.h / 25 + 2, JSON.stringify(blink));
    assert.ok(blink.box.x < blink.w / 8 && blink.box.y > (blink.h * 3) / 4, JSON.stringify(blink));
  } finally {
    await page.close();
  }
});

test('typed letters arrive as their code page characters, and the page keeps the disk\'s keys', async () => {
  const page = await on.open();
  try {
    await page.click('canvas');
    // The subscription page asks for a name.
    for (let i = 0; i < 5; ++i) await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.tr5.screen().text.some((t) => t.includes('ABBONAMENTO AUTOMATICO')), { timeout: 10000, polling: 50 });
    await page.keyboard.press('1');
    await page.keyboard.press('n');
    await page.waitForFunction(() => window.tr5.screen().text.some((t) => t.includes('Cognome')), { timeout: 10000, polling: 50 });
    // Real key events, each with its key and text.
    for (const ch of 'Niccolò è') await typeKey(page, ch);
    await page.waitForFunction(() => window.tr5.screen().text.some((t) => t.includes('Niccolò è')), { timeout: 10000, polling: 50 });
    // F5 and Backspace neither reload nor go back.
    await page.evaluate(() => { window.stillHere = true; });
    await page.keyboard.press('F5');
    await page.keyboard.press('Backspace');
    await page.waitForFunction(() => window.tr5.screen().text.some((t) => t.includes('Niccolò ')) &&
                                     !window.tr5.screen().text.some((t) => t.includes('Niccolò è')), { timeout: 10000, polling: 50 });
    assert.equal(await page.evaluate(() => window.stillHere), true);
  } finally {
    await page.close();
  }
});

// Headless Firefox here has no audio device: its sound never starts, which
// the page says (page_notices.test.mjs).
test('a wrong answer in the test is heard: its tones reach the sound, which plays them',
     { skip: firefox && 'this Firefox has no audio device' }, async () => {
  const page = await on.open();
  try {
    await page.click('canvas');  // the first click starts the sound
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.tr5.screen().mode === 'graphics', { timeout: 20000, polling: 100 });
    await page.keyboard.press('i');
    await page.waitForFunction(() => window.tr5.screen().text.some((t) => t.includes('Scegli')), { timeout: 20000, polling: 100 });
    await page.keyboard.press('a');
    await page.waitForFunction(() => {
      const s = window.tr5.sound();
      return s.state === 'running' && s.handed > 0 && s.heard > 0;
    }, { timeout: 20000, polling: 100 });
  } finally {
    await page.close();
  }
});

test('on a touch screen the row of keys plays the disk', { skip: chromiumOnly }, async () => {
  const page = await on.browser.newPage();
  try {
    await page.setViewport({ width: 800, height: 600, hasTouch: true, isMobile: true });
    await visit(page, on.server.url + 'index.html?disk=fresh');
    await shown(page);
    assert.ok(await page.$eval('#keys', (e) => getComputedStyle(e).display !== 'none'));
    const before = await screen(page);
    await page.tap('#keys button[data-key="ArrowDown"]');
    await page.tap('#keys button[data-key="ArrowDown"]');
    await page.tap('#keys button[data-key="Enter"]');
    // Letfermo's loading pause, named in its box.
    await page.waitForFunction(() => window.tr5.screen().text.some((t) => t.includes('CARICO')), { timeout: 20000, polling: 50 });
    assert.notDeepEqual(await screen(page), before);
  } finally {
    await page.close();
  }
});

test('a second tab waits for the first to close, says so on its screen, and its controls do nothing till then', async () => {
  const first = await on.open();
  const second = await on.browser.newPage();
  const controls = () => [...document.querySelectorAll('#bar button, #bar select, #bar input, #keys button')]
    .filter((c) => !c.disabled).map((c) => c.id || c.textContent);
  try {
    await visit(second, on.server.url + 'index.html');
    await second.waitForFunction(() => !document.getElementById('screen-note').hidden &&
                                       document.getElementById('screen-note').textContent.includes('in uso in un\'altra scheda'),
                                 { timeout: 10000, polling: 100 });
    assert.equal(await second.evaluate(() => window.tr5.shownAt), undefined);
    assert.deepEqual(await second.evaluate(controls), []);
    await first.close();
    await shown(second);
    assert.equal(await second.evaluate(() => document.getElementById('screen-note').hidden), true);
    assert.ok((await second.evaluate(controls)).includes('reset'));
  } finally {
    if (!first.isClosed()) await first.close();
    await second.close();
  }
});

test('the page\'s download button gives a disk file whole', { skip: chromiumOnly }, async () => {
  const folder = scratchFolder('downloads');
  const page = await on.open();
  try {
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
    await page.select('#files', 'GRAFICO');
    await page.click('#download');
    const file = join(folder, 'GRAFICO');
    const deadline = Date.now() + 10000;
    while (!existsSync(file) && Date.now() < deadline) await new Promise((ok) => setTimeout(ok, 50));
    assert.deepEqual(readFileSync(file), readFileSync(join(root, 'disk', 'GRAFICO')));
  } finally {
    await page.close();
    rmSync(folder, { recursive: true, force: true });
  }
});

test('the page\'s reset button puts the disk back as shipped, asking first', async () => {
  const page = await on.open();
  try {
    // From the stored disk, which the reset must replace.
    await visit(page, on.server.url + 'index.html');
    await shown(page);
    await page.evaluate(() => window.tr5.write('appunti.txt', new TextEncoder().encode('da togliere\r\n')));
    // Refused first: nothing changes.
    page.once('dialog', (d) => d.dismiss());
    await page.click('#reset');
    assert.ok((await page.evaluate(() => window.tr5.files())).includes('appunti.txt'));
    page.once('dialog', (d) => d.accept());
    await Promise.all([page.waitForNavigation(), page.click('#reset')]);
    await shown(page);
    assert.equal(await page.evaluate(() => location.search), '');
    assert.ok(!(await page.evaluate(() => window.tr5.files())).includes('appunti.txt'));
  } finally {
    await page.close();
  }
});

test('a file written stays after a reload and after the browser is restarted', async () => {
  const profile = scratchFolder('profile');
  try {
    let b = await launch({ profile });
    let page = await b.newPage();
    await visit(page, on.server.url + 'index.html?keys=test-keys/write.keys&disk=fresh');
    await page.waitForFunction(() => window.tr5.exit !== null, { timeout: 60000, polling: 100 });
    const written = await page.evaluate(() => Array.from(window.tr5.read('program.bat') || []));
    assert.ok(written.length > 0);
    // Stored by the time the run's status is out.
    const kept = await page.evaluate(async () => {
      const db = await new Promise((ok) => { const r = indexedDB.open('tr5-disk'); r.onsuccess = () => ok(r.result); });
      const v = await new Promise((ok) => { const r = db.transaction('files').objectStore('files').get('program.bat'); r.onsuccess = () => ok(r.result); });
      db.close();
      return v ? Array.from(v) : null;
    });
    assert.deepEqual(kept, written);
    await visit(page, on.server.url + 'index.html');
    await shown(page);
    assert.deepEqual(await page.evaluate(() => Array.from(window.tr5.read('program.bat'))), written);
    await b.close();
    b = await launch({ profile });
    page = await b.newPage();
    await visit(page, on.server.url + 'index.html');
    await shown(page);
    assert.deepEqual(await page.evaluate(() => Array.from(window.tr5.read('program.bat'))), written);
    await b.close();
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
});

test('a write cut short by closing the tab leaves the old file whole', async () => {
  const page = await on.open();
  const old = await page.evaluate(() => Array.from(window.tr5.read('GRAFICO')));
  // A replacement big enough to be still on its way when the tab goes.
  await page.evaluate(() => {
    const big = new Uint8Array(8 << 20).fill(0x55);
    window.tr5.write('GRAFICO', big);
  });
  await page.close();
  const again = await on.open('');
  try {
    const now = await again.evaluate(() => Array.from(window.tr5.read('GRAFICO')));
    // The old file, or the new one whole: never a part of it.
    if (now.length !== old.length) {
      assert.equal(now.length, 8 << 20);
      assert.ok(now.every((b) => b === 0x55));
    } else {
      assert.deepEqual(now, old);
    }
  } finally {
    await again.close();
  }
});

// The page's stored disk, name to text, read from IndexedDB by `page`.
function storedDisk(page) {
  return page.evaluate(async () => {
    const db = await new Promise((ok, no) => { const r = indexedDB.open('tr5-disk'); r.onsuccess = () => ok(r.result); r.onerror = no; });
    const files = db.transaction('files').objectStore('files');
    const [names, values] = await Promise.all([files.getAllKeys(), files.getAll()].map((r) => new Promise((ok) => { r.onsuccess = () => ok(r.result); })));
    db.close();
    return Object.fromEntries(names.map((n, i) => [n, new TextDecoder().decode(values[i])]));
  });
}

test('what a closed tab left beside its files is tidied at the next start: a pair with its whole record is new, any other is old', async () => {
  const page = await on.open();
  // As a page of before (all had process 42) left them, its tab closed mid-save.
  const left = {
    // The record whole, nothing renamed yet: both files new.
    PRIMA: 'vecchia', 'PRIMA.DAT': 'vecchi dati',
    '.PRIMA.tmp42-1': 'nuova', '.PRIMA.DAT.tmp42-2': 'nuovi dati',
    '.PRIMA.pair42-3': 'tr5 pair\n.PRIMA.tmp42-1\tPRIMA\n.PRIMA.DAT.tmp42-2\tPRIMA.DAT\nend\n',
    // The record whole, the first file already renamed: both new.
    SECONDA: 'nuova', 'SECONDA.DAT': 'vecchi dati', '.SECONDA.DAT.tmp42-5': 'nuovi dati',
    '.SECONDA.pair42-6': 'tr5 pair\n.SECONDA.tmp42-4\tSECONDA\n.SECONDA.DAT.tmp42-5\tSECONDA.DAT\nend\n',
    // The record cut short: both old.
    TERZA: 'vecchia', 'TERZA.DAT': 'vecchi dati', '.TERZA.tmp42-7': 'nuova', '.TERZA.DAT.tmp42-8': 'nuovi dati',
    '.TERZA.pair42-9': 'tr5 pair\n.TERZA.tmp42-7\tTERZA\n',
    // One file written aside: the old one stays.
    NOTE: 'vecchie', '.NOTE.tmp42-10': 'nuove a metà',
  };
  await page.evaluate(async (files) => {
    const db = await new Promise((ok) => { const r = indexedDB.open('tr5-disk'); r.onsuccess = () => ok(r.result); });
    const tx = db.transaction('files', 'readwrite');
    for (const [name, text] of Object.entries(files)) tx.objectStore('files').put(new TextEncoder().encode(text), name);
    await new Promise((ok) => { tx.oncomplete = ok; });
    db.close();
  }, left);
  await page.close();
  const again = await on.open('');
  try {
    const expected = { PRIMA: 'nuova', 'PRIMA.DAT': 'nuovi dati', SECONDA: 'nuova', 'SECONDA.DAT': 'nuovi dati',
                       TERZA: 'vecchia', 'TERZA.DAT': 'vecchi dati', NOTE: 'vecchie' };
    const shown = await again.evaluate((names) => Object.fromEntries(names.map((n) => [n, new TextDecoder().decode(window.tr5.read(n))])),
                                      Object.keys(expected));
    assert.deepEqual(shown, expected);
    // Stored so: nothing left beside the files.
    let stored;
    for (const until = Date.now() + 10000; Date.now() < until;) {
      stored = await storedDisk(again);
      if (!Object.keys(stored).some((n) => n.startsWith('.'))) break;
      await new Promise((ok) => setTimeout(ok, 50));
    }
    assert.deepEqual(Object.keys(stored).filter((n) => n.startsWith('.')), []);
    for (const [name, text] of Object.entries(expected)) assert.equal(stored[name], text, name);
  } finally {
    await again.close();
  }
});

test('no request leaves the site\'s folder', async () => {
  const inside = await serve(site, new Map([['/test-keys/menu.keys', 'key Down\nkey Enter\nwait 3\nkeys f\n']]), '/some/folder/');
  const page = await on.browser.newPage();
  const seen = [];
  page.on('request', (r) => seen.push(r.url()));
  try {
    await visit(page, inside.url + '?disk=fresh');
    await shown(page);
    await page.click('canvas');  // starts the sound: its worklet and module
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.tr5.screen().mode === 'graphics', { timeout: 20000, polling: 100 });
    for (const url of seen) if (!url.startsWith('data:') && !url.startsWith('blob:')) assert.ok(url.startsWith(inside.url), url);
    for (const url of inside.requests) assert.ok(url.startsWith('/some/folder/'), url);
    assert.ok(inside.requests.some((u) => u.endsWith('tr5-tone.wasm')));
  } finally {
    await page.close();
    await inside.close();
  }
});

test('once loaded, the page works without the network', async () => {
  const own = await serve();
  const page = await on.browser.newPage();
  try {
    await visit(page, own.url + 'index.html?disk=fresh');
    await shown(page);
    // The service worker has kept the site.
    await page.waitForFunction(async () => {
      const r = await navigator.serviceWorker.ready;
      return r.active && (await caches.open('tr5-site').then((c) => c.match('tr5-module.wasm'))) !== undefined;
    }, { timeout: 20000, polling: 200 });
    // The site's server is gone; Chromium is also told it is offline.
    await own.close();
    if (!firefox) await page.setOfflineMode(true);
    await reloadPage(page);
    await shown(page);
    await page.click('canvas');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.tr5.screen().mode === 'graphics', { timeout: 20000, polling: 100 });
  } finally {
    await page.close();
  }
});
