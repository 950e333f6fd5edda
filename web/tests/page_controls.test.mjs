// The keyboard belongs to the programs: after a click on any of the page's
// controls the keys go on to the disk; and on a touch screen the rows of
// keys play every program without the system keyboard.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserOnSite, firefox } from './harness.mjs';

const on = browserOnSite();

const onScreen = (page, text, timeout = 20000) =>
  page.waitForFunction((t) => window.tr5.screen().text.some((row) => row.includes(t)), { timeout, polling: 50 }, text);

const openPage = (viewport) => on.open('?disk=fresh', { viewport });

// Each control, and how a user uses it. A download would land in the
// browser's own folder outside the test's in Firefox, so there only Chromium's.
const controls = [
  ['#fullscreen', (page) => page.click('#fullscreen')],
  ['#mute', (page) => page.click('#mute')],
  ['#files', (page) => page.select('#files', 'GRAFICO')],
  ...(firefox ? [] : [['#download', (page) => page.click('#download')]]),
  ['#reset', (page) => page.click('#reset')],  // asked, and refused
];

test('after a click on any control the keys go to the disk: Enter on the menu starts the highlighted program', async () => {
  for (const [name, use] of controls) {
    const page = await openPage();
    try {
      page.on('dialog', (d) => d.dismiss());
      await page.click('canvas');
      await use(page);
      const mutedAfterClick = await page.$eval('#mute', (b) => b.getAttribute('aria-pressed'));
      await page.waitForFunction(() => document.activeElement === document.getElementById('canvas'),
                                 { timeout: 5000, polling: 50 });
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Enter');
      // The loading box of the entry the arrow chose: Enter went to the menu.
      await onScreen(page, 'Didattica: Elemquiz');
      await onScreen(page, 'CARICO');
      assert.equal(await page.$eval('#mute', (b) => b.getAttribute('aria-pressed')), mutedAfterClick, name);
      // Space is the disk's too: the page does not scroll, no control is pressed.
      await page.keyboard.press(' ');
      assert.equal(await page.$eval('#mute', (b) => b.getAttribute('aria-pressed')), mutedAfterClick, name);
    } finally {
      await page.close();
    }
  }
});

// A phone in Chromium. Firefox has no phone emulation here: its page gets
// the rows as a touch screen's first touch gives them, and a click stands
// for a tap.
const phone = { width: 412, height: 860, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };

async function openPhone() {
  if (!firefox) return openPage(phone);
  const page = await openPage({ width: 412, height: 860 });
  await page.evaluate(() => document.body.classList.add('touch'));
  return page;
}

const tap = (page, selector) => (firefox ? page.click(selector) : page.tap(selector));

async function tapKeys(page, keys) {
  for (const k of keys) {
    const selector = k.length === 1 || k === ' ' ? `#keys button[data-text="${k}"]` : `#keys button[data-key="${k}"]`;
    await tap(page, selector);
  }
}

async function openRow(page, row) {
  if (await page.$eval('#keys', (e) => e.dataset.row) !== row) await tap(page, `#keys button[data-row="${row}"]`);
}

test('on a phone a line the bar gains (a note) does not move the rows of keys under a finger', async () => {
  const page = await openPhone();
  try {
    await openRow(page, 'digits');
    const keysTop = () => page.$eval('#keys', (k) => k.getBoundingClientRect().top);
    const before = await keysTop();
    const barBefore = await page.$eval('#bar', (b) => b.getBoundingClientRect().height);
    await page.evaluate(() => { document.getElementById('note').textContent = 'Una nota della pagina.'; });
    assert.ok(await page.$eval('#bar', (b) => b.getBoundingClientRect().height) > barBefore);
    assert.equal(await keysTop(), before);
  } finally {
    await page.close();
  }
});

test('on a phone the rows of digits and letters play elemquiz', async () => {
  const page = await openPhone();
  try {
    await tapKeys(page, ['ArrowDown', 'Enter']);
    await page.waitForFunction(() => window.tr5.screen().mode === 'graphics', { timeout: 20000, polling: 100 });
    await openRow(page, 'letters');
    await tapKeys(page, ['i']);
    await onScreen(page, 'Scegli');
    const before = await page.evaluate(() => window.tr5.screen().text.join('\n'));
    await tapKeys(page, ['a']);
    await page.waitForFunction((b) => window.tr5.screen().text.join('\n') !== b, { timeout: 10000, polling: 50 }, before);
  } finally {
    await page.close();
  }
});

test('on a phone the rows of digits and letters play letfermo', async () => {
  const page = await openPhone();
  try {
    await tapKeys(page, ['ArrowDown', 'ArrowDown', 'Enter']);
    await onScreen(page, 'LETFERMO: GIOCO DI ABILITA');
    await openRow(page, 'letters');
    await tapKeys(page, ['c', 'Enter', 'n', 'Enter']);
    await onScreen(page, "Livello di velocita' (0-9) :");
    await openRow(page, 'digits');
    await tapKeys(page, ['5', 'Enter']);
    await onScreen(page, "Livello di velocita' (0-9) : 5");
    // Letters that rise on the board, typed on the letter row, are stopped: points.
    await openRow(page, 'letters');
    const score = () => page.evaluate(() => Number(window.tr5.screen().text[23].slice(16, 20)));
    for (let i = 0; i < 40 && (await score()) === 0; ++i) {
      const board = await page.evaluate(() => window.tr5.screen().text.slice(0, 22).join(''));
      const letter = [...board].find((c) => c >= 'A' && c <= 'Z');
      if (letter) await tapKeys(page, [letter.toLowerCase()]);
      else await new Promise((ok) => setTimeout(ok, 100));
    }
    assert.ok((await score()) > 0);
  } finally {
    await page.close();
  }
});

test('on a phone the row of digits types a prevo amount', async () => {
  const page = await openPhone();
  try {
    await tapKeys(page, ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter']);
    await onScreen(page, 'CON O SENZA COLORE');
    await openRow(page, 'letters');
    await tapKeys(page, ['c', 'Enter']);
    await onScreen(page, 'Per saperne di piu');
    await openRow(page, 'digits');
    await tapKeys(page, ['1', 'Enter']);
    await onScreen(page, 'Sei dipendente privato');
    await tapKeys(page, ['ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter', 'Enter']);
    await onScreen(page, 'Anno di presentazione della domanda: 19__');
    await tapKeys(page, ['8', '9', 'Enter', '3', '5', 'Enter', 'Enter']);
    await onScreen(page, 'retribuzione');
    await tapKeys(page, ['8', '4', 'Enter', '6', 'Enter', '3', '0', '0', '0', '0']);
    await onScreen(page, '30000_,000');
  } finally {
    await page.close();
  }
});

test('the letter row types capitals after its shift key, and the accented letters', async () => {
  const page = await openPhone();
  try {
    // The subscription form asks for a name.
    await tapKeys(page, ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter']);
    await onScreen(page, 'ABBONAMENTO AUTOMATICO');
    await openRow(page, 'digits');
    await tapKeys(page, ['1']);
    await openRow(page, 'letters');
    await tapKeys(page, ['n']);
    await onScreen(page, 'Cognome');
    await tap(page, '#keys button[data-shift]');
    await tapKeys(page, ['n', 'i', 'c', 'c', 'o', 'l', 'ò', ' ', 'è', 'à', 'ù', 'ì']);
    await onScreen(page, 'Niccolò èàùì');
  } finally {
    await page.close();
  }
});
