// The machine's screen on the canvas. A change of the screen is painted at
// the browser's next frame; a blink, which touches a cell or two, at once,
// on a canvas that needs no frame of the page for it (desynchronized),
// often in the same wake as the program's own look at the keyboard.
import { page } from './module.js';

export const canvas = document.getElementById('canvas');
const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
let paintQueued = false;
let blinkTimer = 0;
let blinkAt = Infinity;  // performance.now() of the next blink
const BLINK_SLACK_MS = 3;

// When the first screen was shown (performance.now()), or 0.
export let shownAt = 0;

export function requestPaint() {
  if (paintQueued) return;
  paintQueued = true;
  requestAnimationFrame(() => {
    paintQueued = false;
    paint();
  });
}

function paint() {
  clearTimeout(blinkTimer);
  blinkAt = Infinity;
  const M = page.M;
  // A hidden page blinks for nobody; it paints again once it is shown.
  if (!M || document.hidden) return;
  const ratio = window.devicePixelRatio || 1;
  const w = Math.max(1, Math.round(canvas.clientWidth * ratio));
  const h = Math.max(1, Math.round(canvas.clientHeight * ratio));
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
  const seconds = performance.now() / 1000;
  const n = M._tr5_page_paint(w, h, seconds);
  if (n > 0) {
    const pixels = new Uint8ClampedArray(M.HEAPU8.buffer, M._tr5_page_pixels(), w * h * 4);
    const image = new ImageData(pixels, w, h);
    const rects = new Int32Array(M.HEAPU8.buffer, M._tr5_page_rects(), n * 4);
    for (let i = 0; i < n; ++i) context.putImageData(image, 0, 0, rects[4 * i], rects[4 * i + 1], rects[4 * i + 2], rects[4 * i + 3]);
    if (!shownAt) shownAt = performance.now();
  }
  const ms = M._tr5_page_ms_to_change(seconds);
  if (ms < 0) return;
  blinkAt = seconds * 1000 + ms;
  // A resting program's wake, just after the blink, paints it; the
  // timer, a little later, only when none comes.
  blinkTimer = setTimeout(paint, ms + BLINK_SLACK_MS);
}

// The module has let the page run: paint what changed, or the blink now due.
export function paintIfChanged() {
  if (page.M._tr5_page_changed()) requestPaint();
  else if (performance.now() >= blinkAt) paint();
}

new ResizeObserver(requestPaint).observe(canvas);
document.addEventListener('visibilitychange', () => { if (!document.hidden) requestPaint(); });
