// A session kept and shared, and the screen for those who do not see it:
// Registra offers the keys typed since the page started as a key script
// (tr5 --keys plays it natively), Fotografa the screen as the native
// snapshot's picture, Voce speaks the reader's words, and the text screen
// is mirrored, row by row, in a live region that screen readers follow.
import { offerDownload } from './files.js';
import { cString, page } from './module.js';

const SESSION = '/session.txt';  // written by the module as keys are taken
const HEADER = '# a session recorded in the page: play it with tr5 --keys\n';
const WIDTH = 640, HEIGHT = 400;

const textRows = [];
let mirroredVersion = -1;
let voiceOn = false;

export function sessionScript() {
  let keys = '';
  try {
    keys = new TextDecoder().decode(page.M.FS.readFile(SESSION));
  } catch {
    keys = '';
  }
  return HEADER + keys;
}

// The screen as a PNG of the native snapshot's picture, or null.
export function screenPicture() {
  const p = page.M ? page.M._tr5_page_picture() : 0;
  if (!p) return Promise.resolve(null);
  const rgb = page.M.HEAPU8.subarray(p, p + WIDTH * HEIGHT * 3);
  const image = new ImageData(WIDTH, HEIGHT);
  for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
    image.data[j] = rgb[i];
    image.data[j + 1] = rgb[i + 1];
    image.data[j + 2] = rgb[i + 2];
    image.data[j + 3] = 255;
  }
  const canvas = document.createElement('canvas');
  canvas.width = WIDTH;
  canvas.height = HEIGHT;
  canvas.getContext('2d').putImageData(image, 0, 0);
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
}

function italianVoice() {
  return speechSynthesis.getVoices().find((v) => v.lang.toLowerCase().startsWith('it')) || null;
}

// The module's reader says `text` (Voce on): what was being said stops.
export function speak(text) {
  if (!voiceOn || !('speechSynthesis' in window)) return;
  speechSynthesis.cancel();
  const utterance = new SpeechSynthesisUtterance(text);
  utterance.lang = 'it-IT';
  const voice = italianVoice();
  if (voice) utterance.voice = voice;
  speechSynthesis.speak(utterance);
}

// A new key cuts off what is being said.
export function hush() {
  if ('speechSynthesis' in window) speechSynthesis.cancel();
}

// The live region follows the screen: only the rows that changed are
// rewritten, so a screen reader says those.
export function mirrorText() {
  if (!page.M || !textRows.length) return;
  const version = page.M._tr5_page_screen_version();
  if (version === mirroredVersion) return;
  mirroredVersion = version;
  const lines = cString(page.M._tr5_page_shown_text()).split('\n');
  textRows.forEach((row, i) => {
    const text = (lines[i] || '').trimEnd();
    if (row.textContent !== text) row.textContent = text;
  });
}

export function setUpSession() {
  const region = document.getElementById('screen-text');
  for (let i = 0; i < 25; ++i) textRows.push(region.appendChild(document.createElement('div')));
  document.getElementById('record').addEventListener('click', () => {
    if (page.M) offerDownload(new Blob([sessionScript()], { type: 'text/plain' }), 'sessione-tr5.txt');
  });
  document.getElementById('photo').addEventListener('click', async () => {
    const png = await screenPicture();
    if (png) offerDownload(png, 'schermo-tr5.png');
  });
  const voice = document.getElementById('voice');
  voice.addEventListener('click', () => {
    voiceOn = !voiceOn;
    voice.setAttribute('aria-pressed', String(voiceOn));
    if (!voiceOn) hush();
  });
}
