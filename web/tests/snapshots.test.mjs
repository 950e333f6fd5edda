// The page's test mode gives the very snapshots of native tr5 on the
// headless display, field for field, for a tour of every program.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { launch, nativeRun, pageRun } from './harness.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

test('a tour of every program gives the native snapshots', async () => {
  const script = readFileSync(new URL('scripts/tour.keys', import.meta.url));
  const native = nativeRun(script);
  assert.equal(native.status, 0, native.stderr);
  // The tour got where it means to: a figure computed and saved, a pension reckoned.
  assert.ok(native.snapshots.plotfrac_done.pixels.length === 200 && 'prova' in native.files);
  assert.ok(native.snapshots.prevo_result.text.some((row) => row.includes('2,866,000')));
  const page = await pageRun(browser, script);
  assert.equal(page.status, native.status);
  assert.deepEqual(Object.keys(page.snapshots).sort(), Object.keys(native.snapshots).sort());
  for (const name of Object.keys(native.snapshots)) assert.deepEqual(page.snapshots[name], native.snapshots[name], name);
  // The disk folder the run leaves is the native one, byte for byte.
  assert.deepEqual(Object.keys(page.files).sort(), Object.keys(native.files).sort());
  for (const [name, bytes] of Object.entries(native.files)) assert.deepEqual(page.files[name], Array.from(bytes), name);
});
