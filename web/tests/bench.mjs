// The page's speed, in figures (not a test): time to the menu, an idle
// menu's share of a core, how often it wakes and how soon a key reaches
// it, the overview figure with WebAssembly SIMD (and without) against
// the same 128-bit kernel and the best kernel built natively (both measured
// in the same run, the same pixels checked), and the site's size; each
// figure with a target marked met or MISSED.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, nativeBin, nativeRun, pageRun, serve, shown, site } from './harness.mjs';

const rounds = Number(process.env.TR5_BENCH_ROUNDS || 3);
const idleRounds = Number(process.env.TR5_BENCH_IDLE_ROUNDS || 3);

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
// a canvas of the same size, one cell redrawn at each blink as the page
// redraws it (at once, on a desynchronized canvas), nothing else.
const blinkFloor = `<!DOCTYPE html><body style="margin:0;background:#000"><canvas id="c" style="width:100vw;height:100vh"></canvas>
<script>const c = document.getElementById('c'); c.width = innerWidth; c.height = innerHeight;
const x = c.getContext('2d', { alpha: false, desynchronized: true }); const cell = x.createImageData(8, 16); let on = false;
setInterval(() => { on = !on; cell.data.fill(on ? 255 : 0); x.putImageData(cell, 80, 80); }, 8000 / 60);
</script>`;
// The overview figure timed in the browser by the benchmark's own module
// (not shipped with the site), with the vectors and without.
const benchFolder = join(site, '..', 'bench');
const kernelPage = `<!DOCTYPE html><body><script>
async function figure(name) {
  await new Promise((ok, no) => { const s = document.createElement('script'); s.src = name + '.js'; s.onload = ok; s.onerror = no; document.head.append(s); });
  const M = await createKernelBench();
  delete window.createKernelBench;
  const pixels = 195 * 195;
  const out = M._malloc(pixels);
  const ms = M._tr5_bench_overview_ms(out);
  const counts = Array.from(M.HEAPU8.subarray(out, out + pixels));
  M._free(out);
  const k = M._tr5_bench_kernel();
  return { ms, counts, kernel: new TextDecoder().decode(M.HEAPU8.subarray(k, M.HEAPU8.indexOf(0, k))) };
}
</script>`;
const benchFiles = new Map([['/bench/kernel.html', kernelPage]]);
for (const file of readdirSync(benchFolder)) benchFiles.set('/bench/' + file, readFileSync(join(benchFolder, file)));
const server = await serve(site, new Map([['/blink-floor.html', blinkFloor], ...benchFiles]));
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

  // An idle menu: the tab's own processes (its renderers) and the whole
  // browser, over the 18 seconds of an advert's turn once the sound started
  // by a click has come to rest; beside a bare page that blinks one cell as
  // the page does, for scale. One page at a time, round after round, so
  // that both meet the same moments of the machine's load: the medians.
  const session = await browser.target().createCDPSession();
  async function idleShare() {
    const before = await cpuSeconds(session);
    const started = performance.now();
    await new Promise((ok) => setTimeout(ok, 18000));
    const after = await cpuSeconds(session);
    const wall = (performance.now() - started) / 1000;
    return { all: (100 * (after.all - before.all)) / wall, renderer: (100 * (after.renderer - before.renderer)) / wall };
  }
  async function idleMenu() {
    const page = await browser.newPage();
    await page.goto(server.url + 'index.html?disk=fresh');
    await shown(page);
    await page.click('canvas');
    await new Promise((ok) => setTimeout(ok, 7000));
    return page;
  }
  // A first visit also installs the service worker, which keeps the site.
  await (await idleMenu()).close();
  const idle = [], floor = [];
  for (let r = 0; r < idleRounds; ++r) {
    const floorPage = await browser.newPage();
    await floorPage.goto(server.url + 'blink-floor.html');
    await new Promise((ok) => setTimeout(ok, 2000));
    floor.push(await idleShare());
    await floorPage.close();
    const menuPage = await idleMenu();
    idle.push(await idleShare());
    await menuPage.close();
  }

  // How often the idle menu's tab wakes (timers) and draws a frame of its
  // own, counted on a page of its own; and how soon a key typed on it
  // reaches the menu's screen, each after the menu has rested a while.
  const counting = await browser.newPage();
  await counting.evaluateOnNewDocument(() => {
    // Callbacks run, not asked for: a timer cleared before it is due wakes nobody.
    const count = (name) => {
      const original = window[name];
      window['__' + name] = 0;
      window[name] = function (callback, ...args) {
        return original.call(this, (...a) => { ++window['__' + name]; callback(...a); }, ...args);
      };
    };
    count('setTimeout');
    count('requestAnimationFrame');
  });
  await counting.goto(server.url + 'index.html?disk=fresh');
  await shown(counting);
  await counting.click('canvas');
  await new Promise((ok) => setTimeout(ok, 7000));
  const counted = async () => counting.evaluate(() => ({ timers: window.__setTimeout, frames: window.__requestAnimationFrame }));
  const countedBefore = await counted();
  const countStarted = performance.now();
  await new Promise((ok) => setTimeout(ok, 5000));
  const countedAfter = await counted();
  const countSeconds = (performance.now() - countStarted) / 1000;
  const wakes = {
    timers: (countedAfter.timers - countedBefore.timers) / countSeconds,
    frames: (countedAfter.frames - countedBefore.frames) / countSeconds,
  };
  const keyMs = [];
  for (let i = 0; i < 6; ++i) {
    await new Promise((ok) => setTimeout(ok, 2000));
    keyMs.push(await counting.evaluate(async (key) => {
      const attr = () => window.tr5.screen().attr.join('');
      const was = attr();
      const started = performance.now();
      window.dispatchEvent(new KeyboardEvent('keydown', { key }));
      while (attr() === was && performance.now() - started < 2000) await new Promise((ok) => setTimeout(ok, 0));
      return performance.now() - started;
    }, i % 2 ? 'ArrowUp' : 'ArrowDown'));
  }
  await counting.close();

  // The overview figure, native and in the browser (with the vectors and
  // without), round after round, so that all meet the same moments of the
  // machine's load.
  const kernels = await browser.newPage();
  await kernels.goto(server.url + 'bench/kernel.html');
  let native = { vec128: Infinity, best: Infinity };
  const web = { simd: Infinity, plain: Infinity };
  let sameCounts = true, kernel = '';
  const pageKernel = {};
  for (let r = 0; r < rounds; ++r) {
    const n = nativeKernels();
    native = { vec128: Math.min(native.vec128, n.vec128), best: Math.min(native.best, n.best) };
    kernel = n.kernel;
    for (const [variant, file] of [['simd', 'tr5-kernel-bench-simd'], ['plain', 'tr5-kernel-bench']]) {
      const w = await kernels.evaluate((f) => figure(f), file);
      web[variant] = Math.min(web[variant], w.ms);
      pageKernel[variant] = w.kernel;
      sameCounts &&= w.counts.length === n.counts.length && w.counts.every((c, i) => c === n.counts[i]);
    }
  }
  await kernels.close();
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
  // Each figure with a target says whether it met it.
  const against = (value, target, text) => `${text}; ${value <= target ? 'met' : 'MISSED'})`;
  console.log('The disk in a browser (headless Chromium, this machine):');
  console.log(`  menu shown after the request      median ${f(median(toMenu), 0)} ms, worst ${f(Math.max(...toMenu), 0)} ms (` +
              against(median(toMenu), 1000, 'target under 1000 ms'));
  const shares = (runs, key) => runs.map((r) => f(r[key])).join(', ');
  const tab = (runs) => median(runs.map((r) => r.renderer));
  const whole = (runs) => median(runs.map((r) => r.all));
  console.log(`  idle menu, the tab                median ${f(tab(idle))} % of a core (${shares(idle, 'renderer')}; ` +
              against(tab(idle), 2, 'target under 2 %'));
  console.log(`  idle menu, whole browser          median ${f(whole(idle))} % of a core (${shares(idle, 'all')})`);
  console.log(`  a bare blinking cell, for scale   median ${f(tab(floor))} % of a core for the tab (${shares(floor, 'renderer')}), whole browser ${f(whole(floor))} %`);
  console.log(`  idle menu's wakes                 ${f(wakes.timers, 1)} timers and ${f(wakes.frames, 1)} frames a second (the cursor blinks 7.5 times a second)`);
  console.log(`  a key to the idle menu's screen   median ${f(median(keyMs), 1)} ms, worst ${f(Math.max(...keyMs), 1)} ms`);
  console.log(`  overview figure, WebAssembly SIMD ${f(web.simd, 3)} ms (${pageKernel.simd})`);
  console.log(`  overview figure, without SIMD     ${f(web.plain, 3)} ms (${pageKernel.plain}, the module of browsers without the vectors)`);
  console.log(`  overview figure, native vec128    ${f(native.vec128, 3)} ms  -> page ${f(web.simd / native.vec128)}x (` +
              against(web.simd / native.vec128, 1.5, 'target at most 1.5x'));
  console.log(`  overview figure, native best      ${f(native.best, 3)} ms (${kernel})  -> page ${f(web.simd / native.best)}x (` +
              against(web.simd / native.best, 4, 'target at most 4x'));
  console.log(`  same counts as native vec128      ${sameCounts ? 'yes, with SIMD and without' : 'NO'}`);
  console.log(`  site                              ${f(bytes / 1e6)} MB (` + against(bytes / 1e6, 3, 'target under 3 MB'));
  console.log(`  tour of every program, headless   native ${f(tourNative, 0)} ms (tr5 and a process a program), page ${f(tourPage, 0)} ms (the run) -> ${f(tourPage / tourNative)}x`);
} finally {
  await browser.close();
  await server.close();
}
