// The page's speed, in figures (not a test): time to the menu, an idle
// menu's share of a core, the overview figure with WebAssembly SIMD against
// the same 128-bit kernel and the best kernel built natively (both measured
// in the same run, the same pixels checked), and the site's size.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, nativeBin, nativeRun, pageRun, serve, shown, site } from './harness.mjs';

const rounds = Number(process.env.TR5_BENCH_ROUNDS || 3);

function siteBytes(folder) {
  let total = 0;
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    total += entry.isDirectory() ? siteBytes(path) : statSync(path).size;
  }
  return total;
}

// The native overview figure with the 128-bit kernel and the best one, and
// the 128-bit kernel's counts.
function nativeKernels() {
  const scratch = mkdtempSync(join(tmpdir(), 'tr5-bench-'));
  try {
    const file = join(scratch, 'counts');
    const run = spawnSync(join(nativeBin, 'plotfrac_kernel_figures'), ['--counts', file], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error('plotfrac_kernel_figures failed: ' + run.stderr);
    const figures = JSON.parse(run.stdout);
    return { vec128: figures.vector128.ms, best: figures.best.ms, kernel: figures.best.kernel, counts: [...readFileSync(file)] };
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

async function cpuSeconds(session) {
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  let all = 0, renderer = 0;
  for (const p of processInfo) {
    all += p.cpuTime;
    if (p.type === 'renderer') renderer += p.cpuTime;
  }
  return { all, renderer };
}

// The least any page pays for a cursor that blinks as the window's does:
// a canvas of the same size, one cell redrawn at each blink, nothing else.
const blinkFloor = `<!DOCTYPE html><body style="margin:0;background:#000"><canvas id="c" style="width:100vw;height:100vh"></canvas>
<script>const c = document.getElementById('c'); c.width = innerWidth; c.height = innerHeight;
const x = c.getContext('2d', { alpha: false }); const cell = x.createImageData(8, 16); let on = false;
setInterval(() => requestAnimationFrame(() => { on = !on; cell.data.fill(on ? 255 : 0); x.putImageData(cell, 80, 80); }), 8000 / 60);
</script>`;
const server = await serve(site, new Map([['/blink-floor.html', blinkFloor]]));
const browser = await launch();
try {
  // Time from the request to the menu on the canvas, on a cold start each time.
  const toMenu = [];
  for (let i = 0; i < 5; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(server.url + 'index.html?disk=fresh');
    await shown(page);
    toMenu.push(await page.evaluate(() => window.tr5.shownAt));
    await context.close();
  }

  // An idle menu: the whole browser's time over ten seconds, after the sound
  // started by a click has come to rest; and the same for the blink's floor.
  const session = await browser.target().createCDPSession();
  async function idleShare(page) {
    const before = await cpuSeconds(session);
    const started = performance.now();
    await new Promise((ok) => setTimeout(ok, 10000));
    const after = await cpuSeconds(session);
    const wall = (performance.now() - started) / 1000;
    return { all: (100 * (after.all - before.all)) / wall, renderer: (100 * (after.renderer - before.renderer)) / wall };
  }
  const floorPage = await browser.newPage();
  await floorPage.goto(server.url + 'blink-floor.html');
  const floor = await idleShare(floorPage);
  await floorPage.close();
  const page = await browser.newPage();
  await page.goto(server.url + 'index.html?disk=fresh');
  await shown(page);
  await page.click('canvas');
  await new Promise((ok) => setTimeout(ok, 7000));
  const idle = await idleShare(page);

  // The overview figure, native and in the page, round after round, so
  // that both meet the same moments of the machine's load.
  let native = { vec128: Infinity, best: Infinity };
  let web = Infinity;
  let sameCounts = true, kernel = '', pageKernel = '';
  for (let r = 0; r < rounds; ++r) {
    const n = nativeKernels();
    native = { vec128: Math.min(native.vec128, n.vec128), best: Math.min(native.best, n.best) };
    kernel = n.kernel;
    const w = await page.evaluate(() => window.tr5.benchmark());
    web = Math.min(web, w.ms);
    pageKernel = w.kernel;
    sameCounts &&= w.counts.length === n.counts.length && w.counts.every((c, i) => c === n.counts[i]);
  }
  const bytes = siteBytes(site);

  // The whole tour of the browser tests on the headless display: what the
  // page's way of waiting (the stack put aside at each wait) and its
  // exceptions cost a real run, against native tr5.
  const tour = readFileSync(new URL('scripts/tour.keys', import.meta.url));
  let tourNative = Infinity, tourPage = Infinity;
  for (let r = 0; r < rounds; ++r) {
    const started = performance.now();
    nativeRun(tour);
    tourNative = Math.min(tourNative, performance.now() - started);
    const run = await pageRun(browser, tour, { runTime: true });
    tourPage = Math.min(tourPage, run.runMs);
  }

  const f = (x, d = 2) => x.toFixed(d);
  console.log('The disk in a browser (headless Chromium, this machine):');
  console.log(`  menu shown after the request      median ${f(median(toMenu), 0)} ms, worst ${f(Math.max(...toMenu), 0)} ms (target under 1000 ms)`);
  console.log(`  idle menu, whole browser          ${f(idle.all)} % of a core (renderer ${f(idle.renderer)} %; target under 2 %)`);
  console.log(`  a bare blinking cell, for scale   ${f(floor.all)} % of a core (renderer ${f(floor.renderer)} %)`);
  console.log(`  overview figure, WebAssembly SIMD ${f(web, 3)} ms (${pageKernel})`);
  console.log(`  overview figure, native vec128    ${f(native.vec128, 3)} ms  -> page ${f(web / native.vec128)}x (target at most 1.5x)`);
  console.log(`  overview figure, native best      ${f(native.best, 3)} ms (${kernel})  -> page ${f(web / native.best)}x (target at most 4x)`);
  console.log(`  same counts as native vec128      ${sameCounts ? 'yes' : 'NO'}`);
  console.log(`  site                              ${f(bytes / 1e6)} MB (target under 3 MB)`);
  console.log(`  tour of every program, headless   native ${f(tourNative, 0)} ms (tr5 and a process a program), page ${f(tourPage, 0)} ms (the run) -> ${f(tourPage / tourNative)}x`);
  await page.close();
} finally {
  await browser.close();
  await server.close();
}
