// The page's test mode gives the very snapshots of native tr5 on the
// headless display, field for field, for a tour of every program.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { writeFileSync, rmSync } from 'node:fs';
import { launch, nativeRun, pageRun, scratchFolder, serve, shown, site, visit } from './harness.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

function assertSameRun(page, native) {
  assert.deepEqual(page.errors, []);
  assert.equal(page.status, native.status);
  assert.deepEqual(Object.keys(page.snapshots).sort(), Object.keys(native.snapshots).sort());
  for (const name of Object.keys(native.snapshots)) assert.deepEqual(page.snapshots[name], native.snapshots[name], name);
  // The disk folder the run leaves is the native one, byte for byte.
  assert.deepEqual(Object.keys(page.files).sort(), Object.keys(native.files).sort());
  for (const [name, bytes] of Object.entries(native.files)) assert.deepEqual(page.files[name], Array.from(bytes), name);
}

const tour = readFileSync(new URL('scripts/tour.keys', import.meta.url));
let nativeTour;
function tourNatively() {
  if (!nativeTour) nativeTour = nativeRun(tour);
  return nativeTour;
}

test('a tour of every program gives the native snapshots', async () => {
  const native = tourNatively();
  assert.equal(native.status, 0, native.stderr);
  // The tour got where it means to: a figure computed and saved, a pension reckoned.
  assert.ok(native.snapshots.plotfrac_done.pixels.length === 200 && 'prova' in native.files);
  assert.ok(native.snapshots.prevo_result.text.some((row) => row.includes('2,866,000')));
  const page = await pageRun(browser, tour);
  assert.equal(page.module, 'tr5-module-simd.js');
  assertSameRun(page, native);
});

test('a browser without WebAssembly SIMD runs the module without it, with the same figures and screens', async () => {
  const page = await pageRun(browser, tour, { init: () => { WebAssembly.validate = () => false; } });
  assert.equal(page.module, 'tr5-module.js');
  assertSameRun(page, tourNatively());
});

test('?run=elemquiz gives the snapshots of tr5 --run elemquiz, and its end brings the menu', async () => {
  const script = 'snap elemquiz\nkeys f\nsnap menu\n' + 'key Down\n'.repeat(6) + 'key Enter\n';
  const native = nativeRun(script, {}, ['--run', 'elemquiz']);
  assert.equal(native.status, 0, native.stderr);
  assert.equal(native.snapshots.elemquiz.mode, 'graphics');
  assert.ok(native.snapshots.menu.text.some((row) => row.includes('Didattica: Elemquiz')));
  assertSameRun(await pageRun(browser, script, { query: '&run=elemquiz' }), native);
});

test('once the cycle has ended on FINE, the page still shows tr5\'s last screen, as the native final snapshot', async () => {
  const script = 'snap menu\n' + 'key Down\n'.repeat(6) + 'key Enter\n';
  const native = nativeRun(script);
  assert.equal(native.status, 0, native.stderr);
  assert.ok(native.snapshots.final.text.some((row) => row.includes('Grazie per aver usato')));
  const page = await pageRun(browser, script);
  assert.equal(page.status, 0);
  assert.deepEqual(page.errors, []);
  for (const field of ['mode', 'text', 'attr', 'cursor', 'border'])
    assert.deepEqual(page.screen[field], native.snapshots.final[field], field);
});

test('?run= with a name not on the disk says so as the batch file does, and the menu comes', async () => {
  const page = await pageRun(browser, 'snap bad @1\nwait 3\nsnap menu\n' + 'key Down\n'.repeat(6) + 'key Enter\n',
                             { query: '&run=' + encodeURIComponent('type addio.txt') });
  assert.equal(page.status, 0);
  assert.ok(page.snapshots.bad.text[1].startsWith('Comando o nome di file non valido'), page.snapshots.bad.text[1]);
  assert.ok(page.snapshots.menu.text.some((row) => row.includes('Didattica: Elemquiz')));
});

test('a figure saved by the native build, uploaded into the page, shows as natively', async () => {
  const saved = tourNatively();
  const figure = { prova: saved.files.prova, 'prova.DAT': saved.files['prova.DAT'] };
  const script = readFileSync(new URL('scripts/load-figure.keys', import.meta.url));
  const native = nativeRun(script, figure);
  assert.equal(native.snapshots.loaded.mode, 'graphics');

  const folder = scratchFolder('upload');
  const server = await serve(site, new Map([['/test-keys/load.keys', script]]));
  const page = await browser.newPage();
  try {
    await visit(page, server.url + 'index.html?disk=fresh');
    await shown(page);
    for (const [name, bytes] of Object.entries(figure)) {
      writeFileSync(join(folder, name), bytes);
      const input = await page.$('#upload');
      await input.uploadFile(join(folder, name));
      await page.waitForFunction((n) => document.getElementById('note').textContent === `Il file ${n} è sul disco.`,
                                 { timeout: 10000, polling: 50 }, name);
    }
    await visit(page, server.url + 'index.html?keys=test-keys/load.keys');
    await page.waitForFunction(() => window.tr5.exit !== null, { timeout: 60000, polling: 100 });
    const snapshots = await page.evaluate(() => window.tr5.snapshots);
    for (const name of ['prompt', 'loaded', 'left']) assert.deepEqual(snapshots[name], native.snapshots[name], name);
  } finally {
    await page.close();
    await server.close();
    rmSync(folder, { recursive: true, force: true });
  }
});

test('a key script that cannot be played ends the run with status 2, as natively', async () => {
  const server = await serve(site, new Map([['/test-keys/bad.keys', 'key Nowhere\n']]));
  try {
    for (const script of ['test-keys/bad.keys', 'test-keys/missing.keys', 'https://example.invalid/x.keys']) {
      const page = await browser.newPage();
      await visit(page, `${server.url}index.html?keys=${encodeURIComponent(script)}&disk=fresh`);
      await page.waitForFunction(() => window.tr5.exit !== null, { timeout: 30000, polling: 100 });
      assert.equal(await page.evaluate(() => window.tr5.exit), 2, script);
      // A page that could not start still lets the disk be put back as shipped.
      assert.equal(await page.$eval('#reset', (b) => b.disabled), false, script);
      await page.close();
    }
    assert.equal(nativeRun('key Nowhere\n').status, 2);
  } finally {
    await server.close();
  }
});
