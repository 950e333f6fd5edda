// The keyboard belongs to the disk: keys typed anywhere on the page go to
// the machine (the page's controls never keep the focus), the system
// keyboard of a touch screen types into a hidden field, and the rows of
// keys under the screen type what a touch screen has no key for.
import { canvas } from './canvas.js';
import { page, withString } from './module.js';
import { beep, startSound } from './sound.js';

let forMachine = true;  // false in test mode: the script is the keyboard
let whenEnded = () => {};

export function keysOff() { forMachine = false; }
// What a key does once the cycle has ended.
export function onKeyAfterEnd(action) { whenEnded = action; }

function modifiers(ev) {
  return (ev.shiftKey ? 1 : 0) | (ev.ctrlKey ? 2 : 0) | (ev.altKey ? 4 : 0);
}

// 0 not a key of the machine, 1 taken, 2 dropped (full buffer), 3 full screen.
function namedKey(name, mods) {
  if (!page.M || !page.running || !forMachine) return 0;
  return withString(name, (p) => page.M._tr5_page_named_key(p, mods));
}

function typed(text) {
  if (!page.M || !page.running || !forMachine) return 0;
  return withString(text, (p) => page.M._tr5_page_text(p));
}

export function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.documentElement.requestFullscreen().catch(() => {});
}

function answer(result) {
  if (result === 2) beep();
  if (result === 3) toggleFullscreen();
}

const typing = document.getElementById('typing');
const keys = document.getElementById('keys');

// The rows of characters, a key a character of each row's list.
for (const row of keys.querySelectorAll('[data-keys]')) {
  for (const ch of row.dataset.keys) {
    const button = document.createElement('button');
    button.dataset.text = ch;
    button.textContent = ch;
    row.append(button);
  }
}

// Hands the keyboard back to the screen (or to the system keyboard's field,
// where that was in use).
export function backToScreen() {
  if (document.activeElement === typing) return;
  canvas.focus({ preventScroll: true });
}

window.addEventListener('keydown', (ev) => {
  if (page.M && !page.running && !ev.repeat) return whenEnded(ev);
  startSound();
  if (ev.isComposing || ev.key === 'Process' || ev.key === 'Unidentified' || ev.key === 'Dead') return;
  // A control that still has the focus (a list left open) gives it back:
  // the key is the disk's, never a press of the control.
  if (document.activeElement && document.activeElement !== canvas && document.activeElement !== typing &&
      document.activeElement !== document.body) backToScreen();
  let result = namedKey(ev.key, modifiers(ev));
  if (result === 0 && [...ev.key].length === 1 && !ev.metaKey &&
      !(ev.ctrlKey && !ev.getModifierState('AltGraph'))) {
    result = typed(ev.key);
  }
  // Keys the disk uses are the machine's, not the browser's (F1 help, F5
  // reload, Backspace back, Tab focus, Space scroll).
  if (result !== 0 || /^F([1-9]|10|11)$/.test(ev.key)) ev.preventDefault();
  answer(result);
});

typing.addEventListener('beforeinput', (ev) => {
  startSound();
  if (ev.inputType === 'insertText' && ev.data) answer(typed(ev.data));
  else if (ev.inputType === 'deleteContentBackward') answer(namedKey('Backspace', 0));
  else if (ev.inputType === 'insertLineBreak' || ev.inputType === 'insertParagraph') answer(namedKey('Enter', 0));
  ev.preventDefault();
});

canvas.addEventListener('pointerdown', () => { startSound(); canvas.focus(); });

// A pointer on a control (a button or a label, any the page has or adds)
// never gives it the focus, and its click still acts; lists and the file
// field take the focus while they are open, and give it back when chosen.
// The system keyboard's button alone hands it on, to its field.
const control = (ev) => ev.target.closest && ev.target.closest('button, label');
document.addEventListener('mousedown', (ev) => { if (control(ev)) ev.preventDefault(); }, true);
document.addEventListener('click', (ev) => {
  const c = control(ev);
  if (c && c.id !== 'keyboard') queueMicrotask(backToScreen);
}, true);
for (const field of document.querySelectorAll('select, input[type=file]')) {
  field.addEventListener('change', backToScreen);
  field.addEventListener('blur', () => setTimeout(backToScreen, 0));
}

// ---- The rows of keys of a touch screen ----------------------------------

let shifted = false;


function letterOf(button) {
  const text = button.dataset.text;
  return shifted ? text.toUpperCase() : text;
}

function showShift() {
  for (const b of keys.querySelectorAll('button[data-shift]')) b.setAttribute('aria-pressed', shifted ? 'true' : 'false');
  for (const b of keys.querySelectorAll('.letters button[data-text]')) b.textContent = letterOf(b);
}

keys.addEventListener('pointerdown', (ev) => {
  const button = ev.target.closest('button');
  if (!button || !keys.contains(button)) return;
  ev.preventDefault();
  startSound();
  if (button.dataset.key) {
    answer(namedKey(button.dataset.key, 0));
  } else if (button.dataset.text) {
    answer(typed(button.closest('.letters') ? letterOf(button) : button.dataset.text));
    if (shifted && button.closest('.letters')) {
      shifted = false;
      showShift();
    }
  } else if (button.dataset.shift !== undefined) {
    shifted = !shifted;
    showShift();
  } else if (button.dataset.row) {
    // One row of characters at a time: digits or letters, or neither.
    const row = button.dataset.row;
    const open = keys.dataset.row === row ? '' : row;
    keys.dataset.row = open;
    for (const b of keys.querySelectorAll('button[data-row]'))
      b.setAttribute('aria-pressed', b.dataset.row === open ? 'true' : 'false');
  }
});
document.getElementById('keyboard').addEventListener('click', () => typing.focus());
window.addEventListener('touchstart', () => document.body.classList.add('touch'), { once: true, passive: true });
if (matchMedia('(pointer: coarse)').matches) document.body.classList.add('touch');
