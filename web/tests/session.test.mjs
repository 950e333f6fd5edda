// A session kept and the screen read aloud, in the page as a user meets
// them: Registra's key script replayed natively to the same files,
// Fotografa's picture against the native snapshot's, ?play= replayed on the
// page, Voce speaking in Italian and the live region holding the screen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { browserOnSite, nativeBin, nativeRun, root, scratchFolder, shown, visit } from './harness.mjs';

const on = browserOnSite(new Map([
  // Down to Letfermo's entry, then a wait the user's keys cannot cut short.
  ['/test-keys/play.keys', 'wait 0.3\nkey Down\nkey Down\nwait 600\nkey Down\n'],
  ['/test-keys/speak.keys', 'snap menu\nkey Down\nsnap down\nkey Down\nkey Up\nsnap back\n'],
]));

async function screen(page) { return page.evaluate(() => window.tr5.screen()); }

// The row (from 1) the menu's bar is on: the first of its entries in black on green.
async function barRow(page) {
  const s = await screen(page);
  return s.attr.findIndex((a, r) => r >= 6 && r <= 12 && a.slice(18, 20) === '20') + 1;
}

// What a button offers as a download, as the page hands it to the browser
// (the link it clicks), in any browser: its bytes.
async function offered(page, button, name) {
  await page.evaluate(() => {
    window.offered = {};
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (!this.download) return click.call(this);
      fetch(this.href).then((r) => r.arrayBuffer()).then((b) => { window.offered[this.download] = Array.from(new Uint8Array(b)); });
    };
  });
  await page.click(button);
  await page.waitForFunction((n) => window.offered[n], { timeout: 15000, polling: 50 }, name);
  return Buffer.from(await page.evaluate((n) => window.offered[n], name));
}

test('a session typed in the page, offered by Registra, replays natively to the same files and screen', async () => {
  const page = await on.open();
  try {
    await page.click('canvas');
    // Up and down the menu, its monochrome colours (kept in menu.ini), FINE.
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowUp']) {
      const was = await barRow(page);
      await page.keyboard.press(key);
      await page.waitForFunction((r) => {
        const s = window.tr5.screen();
        return s.attr.findIndex((a, i) => i >= 6 && i <= 12 && a.slice(18, 20) === '20') + 1 !== r;
      }, { timeout: 10000, polling: 50 }, was);
    }
    await page.keyboard.type('m');
    await page.waitForFunction(() => window.tr5.screen().attr[0].slice(0, 2) !== '1F', { timeout: 10000, polling: 50 });
    for (let i = 0; i < 6; ++i) await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.tr5.screen().text.some((t) => t.includes('Grazie per aver usato')),
      { timeout: 10000, polling: 50 });
    // The last screen of the session, which the key that ends it leaves.
    const last = await screen(page);
    await page.keyboard.press(' ');
    await page.waitForFunction(() => window.tr5.exit !== null, { timeout: 10000, polling: 50 });
    const files = await page.evaluate(() => {
      const all = {};
      for (const name of window.tr5.files()) all[name] = Array.from(window.tr5.read(name));
      return all;
    });
    const script = (await offered(page, '#record', 'sessione-tr5.txt')).toString('utf8');
    assert.match(script, /^# a session recorded in the page/);
    assert.match(script, /\nwait \d+\.\d{3}\nkey Down\n/);
    assert.match(script, /\nkeys m\n/);

    const native = nativeRun(script);
    assert.equal(native.status, 0, native.stderr);
    assert.deepEqual(Object.keys(native.files).sort(), Object.keys(files).sort());
    for (const [name, bytes] of Object.entries(files)) assert.deepEqual(Array.from(native.files[name]), bytes, name);
    assert.deepEqual(native.snapshots.final.text, last.text);
    assert.deepEqual(native.snapshots.final.attr, last.attr);
  } finally {
    await page.close();
  }
});

test('Fotografa downloads the screen as the native snapshot\'s picture', async () => {
  const nativeFolder = scratchFolder('photo-native');
  const page = await on.open();
  try {
    const png = await offered(page, '#photo', 'schermo-tr5.png');
    // The menu's first screen, natively.
    const disk = join(nativeFolder, 'disk');
    cpSync(join(root, 'disk'), disk, { recursive: true });
    mkdirSync(join(nativeFolder, 'snaps'));
    writeFileSync(join(nativeFolder, 'keys'), 'snap menu\n');
    const run = spawnSync(join(nativeBin, 'tr5'), ['--display', 'headless', '--disk', disk], {
      env: { ...process.env, TR5_KEYS: join(nativeFolder, 'keys'), TR5_SNAPSHOTS: join(nativeFolder, 'snaps') },
      timeout: 60000,
    });
    assert.equal(run.status, 3);
    const nativePng = readFileSync(join(nativeFolder, 'snaps', 'menu.png'));
    // Both decoded by the browser, pixel for pixel.
    const same = await page.evaluate(async (a, b) => {
      const pixels = async (base64) => {
        const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + base64)).blob());
        const c = new OffscreenCanvas(bitmap.width, bitmap.height);
        const g = c.getContext('2d');
        g.drawImage(bitmap, 0, 0);
        return { w: bitmap.width, h: bitmap.height, data: Array.from(g.getImageData(0, 0, bitmap.width, bitmap.height).data) };
      };
      const [x, y] = [await pixels(a), await pixels(b)];
      let differ = 0;
      for (let i = 0; i < x.data.length; ++i) if (x.data[i] !== y.data[i]) ++differ;
      return { size: `${x.w}x${x.h}`, nativeSize: `${y.w}x${y.h}`, differ };
    }, png.toString('base64'), nativePng.toString('base64'));
    assert.deepEqual(same, { size: '640x400', nativeSize: '640x400', differ: 0 });
  } finally {
    await page.close();
    rmSync(nativeFolder, { recursive: true, force: true });
  }
});

test('?play= plays a script on the page at its pace, the user\'s keys held until Esc twice', async () => {
  const page = await on.open('?disk=fresh&play=test-keys/play.keys');
  try {
    await page.waitForFunction(() => {
      const s = window.tr5.screen();
      return s.attr[8].slice(18, 20) === '20';  // the bar on Letfermo, the third entry
    }, { timeout: 15000, polling: 50 });
    await page.click('canvas');
    // Held: the script is playing its long wait.
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    // The keyboard is the user's now: this Down moves the bar on from Letfermo.
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => window.tr5.screen().attr[9].slice(18, 20) === '20', { timeout: 10000, polling: 50 });
  } finally {
    await page.close();
  }
});

test('Voce says in Italian what a key changed, a new key cuts it off, and the live region holds the screen', async () => {
  const page = await on.browser.newPage();
  // A stand-in for the browser's speech synthesis that notes what it is given.
  await page.evaluateOnNewDocument(() => {
    const noted = { spoken: [], cancelled: 0 };
    window.noted = noted;
    window.SpeechSynthesisUtterance = class { constructor(text) { this.text = text; this.lang = ''; this.voice = null; } };
    Object.defineProperty(window, 'speechSynthesis', {
      value: {
        speak(u) { noted.spoken.push({ text: u.text, lang: u.lang, voice: u.voice && u.voice.name }); },
        cancel() { noted.cancelled += 1; },
        getVoices() { return [{ name: 'English', lang: 'en-US' }, { name: 'Italiano', lang: 'it-IT' }]; },
      },
    });
  });
  try {
    await visit(page, on.server.url + 'index.html?disk=fresh');
    await shown(page);
    // The live region holds the screen's text, row by row.
    const rows = await page.$$eval('#screen-text > div', (divs) => divs.map((d) => d.textContent));
    const text = (await screen(page)).text.map((t) => t.trimEnd());
    assert.deepEqual(rows, text);
    assert.equal(await page.$eval('#screen-text', (e) => e.getAttribute('aria-live')), 'polite');

    await page.click('#voice');
    assert.equal(await page.$eval('#voice', (b) => b.getAttribute('aria-pressed')), 'true');
    await page.click('canvas');
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => window.noted.spoken.length > 0, { timeout: 10000, polling: 50 });
    const first = await page.evaluate(() => window.noted.spoken[0]);
    assert.equal(first.text, 'Didattica: Elemquiz\nIl clinico\n');
    assert.equal(first.lang, 'it-IT');
    assert.equal(first.voice, 'Italiano');
    const cutBefore = await page.evaluate(() => window.noted.cancelled);
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => window.noted.spoken.length > 1, { timeout: 10000, polling: 50 });
    const noted = await page.evaluate(() => window.noted);
    assert.equal(noted.spoken[1].text, 'Letfermo\nDidattica: Elemquiz\n');
    assert.ok(noted.cancelled > cutBefore, 'the new key cut off what was being said');
    // The region follows: the rows the bar left and reached are the screen's.
    await page.waitForFunction(() => {
      const divs = [...document.querySelectorAll('#screen-text > div')].map((d) => d.textContent);
      return divs.join('\n') === window.tr5.screen().text.map((t) => t.trimEnd()).join('\n');
    }, { timeout: 10000, polling: 50 });
  } finally {
    await page.close();
  }
});

test('in test mode &speak=1 each snapshot carries the reader\'s words, as TR5_SPEAK=1 natively', async () => {
  const page = await on.browser.newPage();
  try {
    await visit(page, on.server.url + 'index.html?keys=test-keys/speak.keys&disk=fresh&speak=1');
    await page.waitForFunction(() => window.tr5 && window.tr5.exit !== null, { timeout: 60000, polling: 100 });
    const snapshots = await page.evaluate(() => window.tr5.snapshots);
    process.env.TR5_SPEAK = '1';
    const native = nativeRun('snap menu\nkey Down\nsnap down\nkey Down\nkey Up\nsnap back\n');
    delete process.env.TR5_SPEAK;
    for (const name of ['menu', 'down', 'back']) assert.equal(snapshots[name].speech, native.snapshots[name].speech, name);
    assert.equal(snapshots.down.speech, 'Didattica: Elemquiz\nIl clinico\n');
  } finally {
    await page.close();
  }
});
