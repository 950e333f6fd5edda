// The disk in a browser: the page around the module. It keeps the disk
// folder in the browser's storage (storage.js), shows the machine on the
// canvas (canvas.js), takes the keys (keys.js), plays the speaker
// (sound.js) and, in test mode (?keys=FILE), publishes the headless
// display's snapshots in window.tr5 (test-mode.js).
import { paintIfChanged, requestPaint, shownAt } from './canvas.js';
import { controlsEnabled, refreshFileList } from './files.js';
import { makeHost } from './host.js';
import { backToScreen, keysOff, onKeyAfterEnd } from './keys.js';
import { cString, loadModuleScript, missingFeature, moduleScript, page } from './module.js';
import { say } from './notes.js';
import { disableSound, soundReport, startSound, tonesWaiting } from './sound.js';
import { diskNames, layOut, onStored, openDisk, readFile, syncDisk, syncSoon, writeFile } from './storage.js';
import { hush, mirrorText, screenPicture, sessionScript, setUpSession, speak } from './session.js';
import { params, playFile, publishSnapshot, readKeyScript, readPageScript, setUpReplay, setUpTestRun,
         testMode } from './test-mode.js';

const freshDisk = params.get('disk') === 'fresh';
// ?run=PROGRAM: the cycle starts at that program, as tr5 --run PROGRAM does.
const firstProgram = params.get('run');
const screenNote = document.getElementById('screen-note');
let runStartedAt = 0;

const tr5 = (window.tr5 = {
  snapshots: {},
  exit: null,
  files: () => diskNames(),
  read: (name) => readFile(name),
  // Puts a file into the disk folder, as uploading it does; resolves to
  // its name once it is stored.
  write: (name, bytes) => writeFile(name, bytes),
  // The screen shown now, as a snapshot's JSON object.
  screen: () => {
    const p = page.M ? page.M._tr5_page_screen() : 0;
    return p ? JSON.parse(cString(p)) : null;
  },
  sound: () => soundReport(),
  // The module this browser runs: with the 128-bit vectors or without.
  module: '',
  // What Registra and Fotografa offer: the session's key script, the
  // screen's PNG (a Blob).
  session: () => sessionScript(),
  picture: () => screenPicture(),
});
Object.defineProperty(tr5, 'shownAt', { get: () => shownAt || undefined, enumerable: true });

// The page's title names the program, as the window's does.
let shownProgram = '';
function showProgram() {
  const name = cString(page.M._tr5_page_program());
  if (name === shownProgram) return;
  shownProgram = name;
  document.title = name ? 'TR 5 - ' + name : 'TR 5';
}

// The module has let the page run: show, store and play what changed.
function lookedIn() {
  paintIfChanged();
  mirrorText();
  showProgram();
  syncSoon();
  tonesWaiting();
}

const host = makeHost({
  lookedIn,
  woken: tonesWaiting,
  snapshot: (name, json) => publishSnapshot(tr5, name, json),
  ended(status) {
    page.running = false;
    tr5.runMs = performance.now() - runStartedAt;
    requestPaint();
    // The status once what the run wrote is stored.
    syncDisk().finally(() => { tr5.exit = status; });
  },
  say: speak,
  hush,
});

// After the farewell, a key starts the disk again, as typing tr5 did.
onKeyAfterEnd(() => { if (tr5.exit !== null && !testMode) location.reload(); });

function showOnScreen(text) {
  screenNote.textContent = text;
  screenNote.hidden = !text;
}

async function start() {
  const files = await openDisk({ fresh: freshDisk });
  let script = null;
  if (testMode) {
    script = await readKeyScript();
    keysOff();
    disableSound();
  }
  const replay = !testMode && playFile ? await readPageScript(playFile) : null;
  const M = await createTr5Module({
    tr5Host: host,
    arguments: firstProgram ? ['--run', firstProgram] : [],
    preRun: [(module) => {
      layOut(module.FS, files);
      if (testMode) setUpTestRun(module, script);
      if (replay) setUpReplay(module, replay);
      page.M = module;
      page.running = true;
      runStartedAt = performance.now();
    }],
  });
  page.M = M;
  onStored(refreshFileList);
  refreshFileList();
  controlsEnabled(true);
  showOnScreen('');
  backToScreen();
  // Offline once loaded: the site's files are kept by a service worker
  // (where the browser allows one: a page served securely or from this machine).
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
}

window.addEventListener('pagehide', () => syncDisk());
document.addEventListener('visibilitychange', () => { if (document.hidden) syncDisk(); });

function failed(e) {
  say('La pagina non è partita: ' + e.message);
  console.error(e);
  // The disk can still be put back as shipped, which may mend it.
  controlsEnabled(true);
  // As tr5 ends when it cannot start: a test learns it at once.
  if (testMode) tr5.exit = 2;
}

async function boot() {
  setUpSession();
  controlsEnabled(false);
  const missing = missingFeature();
  if (missing) {
    showOnScreen(`Il disco non può partire: questo browser non ha ${missing}, che la pagina richiede.`);
    if (testMode) tr5.exit = 2;
    return;
  }
  tr5.module = moduleScript();
  await loadModuleScript(tr5.module);
  // One page at a time works on the disk, as one tr5 a disk folder: a
  // second tab waits until the first is closed, and says so on its screen.
  if (!navigator.locks) return start();
  const waiting = setTimeout(() => showOnScreen('Il disco è in uso in un\'altra scheda: questa parte quando quella si chiude.'), 500);
  navigator.locks.request('tr5-disk', () => {
    clearTimeout(waiting);
    showOnScreen('');
    // Held while the page lives.
    return start().catch(failed).then(() => new Promise(() => {}));
  });
}

boot().catch(failed);
