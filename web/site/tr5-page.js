// The disk in a browser: the page around the module (tr5-module.js). It
// keeps the disk folder in IndexedDB, shows the machine on the canvas, takes
// the keys, plays the speaker and, in test mode (?keys=FILE), publishes the
// headless display's snapshots in window.tr5.
(function () {
  'use strict';

  const params = new URLSearchParams(location.search);
  const keysFile = params.get('keys');
  const testMode = keysFile !== null;
  const freshDisk = params.get('disk') === 'fresh';
  const DISK = '/disk';
  const SNAPSHOTS = '/snapshots';
  const LARGEST_FILE = 64 << 20;  // as the machine's own reader

  let M = null;  // the module, once it runs
  let running = false;
  let runStartedAt = 0;

  const tr5 = (window.tr5 = {
    snapshots: {},
    exit: null,
    files: () => (M ? diskNames() : []),
    read: (name) => {
      if (!M || !isDiskName(name) || !diskNames().includes(name)) return null;
      return M.FS.readFile(DISK + '/' + name).slice();
    },
    // Puts a file into the disk folder, as uploading it does; resolves to
    // its name once it is stored.
    write: async (name, bytes) => {
      if (!M || !isDiskName(name) || !(bytes instanceof Uint8Array) || bytes.length > LARGEST_FILE)
        throw new Error('not a file of the disk: ' + name);
      // The disk's names are the same in either case: it replaces its namesake.
      const same = diskNames().find((n) => n.toLowerCase() === name.toLowerCase());
      const target = same || name;
      const aside = DISK + '/.' + target + '.upload';
      M.FS.writeFile(aside, bytes);
      M.FS.rename(aside, DISK + '/' + target);
      await syncDisk();
      return target;
    },
    // The benchmark's figure from inside the module: ms per overview figure
    // with the page's kernel, its name, and the counts (a byte a pixel).
    benchmark: () => {
      const pixels = 195 * 195;
      const out = M._malloc(pixels);
      const ms = M._tr5_bench_overview_ms(out);
      const counts = Array.from(M.HEAPU8.subarray(out, out + pixels));
      M._free(out);
      const name = M._tr5_bench_kernel();
      return { ms, counts, kernel: new TextDecoder().decode(M.HEAPU8.subarray(name, M.HEAPU8.indexOf(0, name))) };
    },
    // The screen shown now, as a snapshot's JSON object.
    screen: () => {
      const p = M ? M._tr5_page_screen() : 0;
      return p ? JSON.parse(new TextDecoder().decode(M.HEAPU8.subarray(p, M.HEAPU8.indexOf(0, p)))) : null;
    },
  });

  const note = document.getElementById('note');
  function say(text) { note.textContent = text; }

  // ---- The disk folder in IndexedDB ---------------------------------------
  // One record a file, keyed by its name; a file is replaced or removed in
  // one transaction, so a closed tab leaves the old file or the new, whole.

  const DB_NAME = 'tr5-disk';
  const FILES = 'files';
  const META = 'meta';

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  function done(tx) {
    return new Promise((resolve, reject) => {
      tx.oncomplete = () => resolve();
      tx.onerror = tx.onabort = () => reject(tx.error || new Error('transaction aborted'));
    });
  }

  function openDb() {
    const r = indexedDB.open(DB_NAME, 1);
    r.onupgradeneeded = () => {
      r.result.createObjectStore(FILES);
      r.result.createObjectStore(META);
    };
    return request(r);
  }

  // The stored files, or null when the disk was never laid out here.
  async function loadStored(db) {
    const tx = db.transaction([FILES, META], 'readonly');
    const filled = await request(tx.objectStore(META).get('filled'));
    if (!filled) return null;
    const files = tx.objectStore(FILES);
    const [names, values] = await Promise.all([request(files.getAllKeys()), request(files.getAll())]);
    const out = new Map();
    names.forEach((name, i) => out.set(name, new Uint8Array(values[i])));
    return out;
  }

  async function storeAll(db, files) {
    const tx = db.transaction([FILES, META], 'readwrite');
    const store = tx.objectStore(FILES);
    store.clear();
    for (const [name, bytes] of files) store.put(bytes, name);
    tx.objectStore(META).put(true, 'filled');
    await done(tx);
  }

  async function shippedDisk() {
    const names = await (await fetch('disk.json')).json();
    const out = new Map();
    await Promise.all(names.map(async (name) => {
      const response = await fetch('disk/' + encodeURIComponent(name));
      if (!response.ok) throw new Error('the shipped file ' + name + ' is missing');
      out.set(name, new Uint8Array(await response.arrayBuffer()));
    }));
    return out;
  }

  // What was last stored of each file: MEMFS's node and its time and size.
  const stored = new Map();
  let db = null;

  function signature(st) { return st.ino + ':' + st.mtime.getTime() + ':' + st.size; }

  // A plain file name in the disk folder.
  function isFolderName(name) {
    return typeof name === 'string' && name.length > 0 && name.length <= 255 && !name.includes('..') &&
      name !== '.' && !/[\/\\:\0-\x1f]/.test(name);
  }

  // A file of the disk. Names starting with a dot are the files being
  // written aside, not yet files of the disk.
  function isDiskName(name) { return isFolderName(name) && name[0] !== '.'; }

  function folderNames() {
    return M.FS.readdir(DISK).filter((n) => isFolderName(n) && M.FS.isFile(M.FS.stat(DISK + '/' + n).mode)).sort();
  }

  function diskNames() { return folderNames().filter(isDiskName); }

  // Stores what changed in the disk folder since the last time; one pass
  // after another, each resolved once what it saw is stored. The files
  // written aside are stored too, as a folder keeps them: a tab closed
  // meanwhile leaves them to the next start, which tidies them as the
  // native disk does (their writer is gone).
  let syncChain = Promise.resolve();
  function syncDisk() {
    syncChain = syncChain.then(storeChanges, storeChanges);
    return syncChain;
  }

  let resetting = false;  // the disk goes back as shipped: nothing of this page is stored any more

  async function storeChanges() {
    if (!M || !db || resetting) return;
    const now = new Map();
    for (const name of folderNames()) now.set(name, signature(M.FS.stat(DISK + '/' + name)));
    const changed = [];
    for (const [name, sig] of now) if (stored.get(name) !== sig) changed.push(name);
    const removed = [...stored.keys()].filter((name) => !now.has(name));
    if (changed.length === 0 && removed.length === 0) return;
    try {
      const tx = db.transaction([FILES], 'readwrite');
      const store = tx.objectStore(FILES);
      for (const name of changed) store.put(M.FS.readFile(DISK + '/' + name), name);
      for (const name of removed) store.delete(name);
      await done(tx);
      for (const name of changed) stored.set(name, now.get(name));
      for (const name of removed) stored.delete(name);
      refreshFileList();
    } catch (e) {
      say('Il disco non si è potuto salvare nel browser: ' + e.message);
    }
  }

  // Looked at when the module lets the page run, ten times a second at
  // most (a program that waits for a key still lets it run every second).
  let lastSync = 0;
  function syncSoon() {
    const now = performance.now();
    if (now - lastSync < 100) return;
    lastSync = now;
    syncDisk();
  }

  async function askToKeepStorage() {
    if (!navigator.storage || !navigator.storage.persist) return;
    try {
      if (await navigator.storage.persisted()) return;
      if (!(await navigator.storage.persist()))
        say('Il browser non promette di conservare il disco: con poco spazio potrebbe cancellarlo.');
    } catch (e) {
      say('Il browser non promette di conservare il disco: con poco spazio potrebbe cancellarlo.');
    }
  }

  // ---- Sleeping, waking and yielding for the module (page_host.js) --------

  const sleepers = [];
  const yielded = [];
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    const resume = yielded.shift();
    if (resume) resume();
  };

  const host = {
    sleep(word, milliseconds, resume) {
      const sleeper = { word, resume, timer: 0 };
      sleeper.timer = setTimeout(() => wakeSleeper(sleeper), milliseconds);
      sleepers.push(sleeper);
      lookedIn();
    },
    wake(word) {
      for (const sleeper of sleepers.slice()) if (sleeper.word === word) wakeSleeper(sleeper);
      tonesWaiting();
    },
    yieldNow(resume) {
      yielded.push(resume);
      channel.port2.postMessage(0);
      lookedIn();
    },
    ended(status) {
      running = false;
      tr5.runMs = performance.now() - runStartedAt;
      publishSnapshots();
      requestPaint();
      // The status once what the run wrote is stored.
      syncDisk().finally(() => { tr5.exit = status; });
    },
  };

  function wakeSleeper(sleeper) {
    const i = sleepers.indexOf(sleeper);
    if (i < 0) return;
    sleepers.splice(i, 1);
    clearTimeout(sleeper.timer);
    // After the caller (a key handler inside the module) has returned.
    queueMicrotask(sleeper.resume);
  }

  // The module has let the page run: show, store and publish what changed.
  let shownProgram = '';
  function lookedIn() {
    if (M._tr5_page_changed()) requestPaint();
    else if (performance.now() >= blinkAt) paint();
    showProgram();
    syncSoon();
    tonesWaiting();
    publishSnapshots();
  }

  // The page's title names the program, as the window's does.
  function showProgram() {
    const p = M._tr5_page_program();
    const name = new TextDecoder().decode(M.HEAPU8.subarray(p, M.HEAPU8.indexOf(0, p)));
    if (name === shownProgram) return;
    shownProgram = name;
    document.title = name ? 'TR 5 - ' + name : 'TR 5';
  }

  // ---- Test mode: the snapshots of the headless display --------------------

  // A snapshot is written aside and renamed into place (a new file each
  // time), which also marks the folder: a look costs one stat until then.
  const published = new Map();  // file name to the file it was
  let scannedAt = -1;
  function publishSnapshots() {
    if (!testMode || !M) return;
    // A change in the very millisecond of the last look is looked at again.
    const changed = M.FS.stat(SNAPSHOTS).mtime.getTime();
    if (changed < scannedAt) return;
    scannedAt = Date.now();
    for (const file of M.FS.readdir(SNAPSHOTS)) {
      if (!file.endsWith('.json') || file[0] === '.') continue;
      const path = SNAPSHOTS + '/' + file;
      const ino = M.FS.stat(path).ino;
      if (published.get(file) === ino) continue;
      published.set(file, ino);
      tr5.snapshots[file.slice(0, -5)] = JSON.parse(M.FS.readFile(path, { encoding: 'utf8' }));
    }
  }

  // ---- The canvas ---------------------------------------------------------

  // A change of the screen is painted at the browser's next frame; a blink,
  // which touches a cell or two, at once, on a canvas that needs no frame of
  // the page for it (desynchronized), often in the same wake as the
  // program's own look at the keyboard.
  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  let paintQueued = false;
  let blinkTimer = 0;
  let blinkAt = Infinity;  // performance.now() of the next blink
  const BLINK_SLACK_MS = 3;

  function requestPaint() {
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
      if (!tr5.shownAt) tr5.shownAt = performance.now();
    }
    const ms = M._tr5_page_ms_to_change(seconds);
    if (ms < 0) return;
    blinkAt = seconds * 1000 + ms;
    // A resting program's wake, just after the blink, paints it; the
    // timer, a little later, only when none comes.
    blinkTimer = setTimeout(paint, ms + BLINK_SLACK_MS);
  }

  new ResizeObserver(requestPaint).observe(canvas);

  // ---- Keys ---------------------------------------------------------------

  const encoder = new TextEncoder();
  function withString(text, use) {
    const bytes = encoder.encode(text);
    const p = M._malloc(bytes.length + 1);
    M.HEAPU8.set(bytes, p);
    M.HEAPU8[p + bytes.length] = 0;
    try {
      return use(p);
    } finally {
      M._free(p);
    }
  }

  function modifiers(ev) {
    return (ev.shiftKey ? 1 : 0) | (ev.ctrlKey ? 2 : 0) | (ev.altKey ? 4 : 0);
  }

  // 0 not a key of the machine, 1 taken, 2 dropped (full buffer), 3 full screen.
  function namedKey(name, mods) {
    if (!M || !running || testMode) return 0;
    return withString(name, (p) => M._tr5_page_named_key(p, mods));
  }

  function typed(text) {
    if (!M || !running || testMode) return 0;
    return withString(text, (p) => M._tr5_page_text(p));
  }

  function answer(result) {
    if (result === 2) beep();
    if (result === 3) toggleFullscreen();
  }

  window.addEventListener('keydown', (ev) => {
    // After the farewell, a key starts the disk again, as typing tr5 did.
    if (M && !running && tr5.exit !== null && !testMode && !ev.repeat) return location.reload();
    startSound();
    if (ev.isComposing || ev.key === 'Process' || ev.key === 'Unidentified' || ev.key === 'Dead') return;
    if (ev.target && ev.target.closest && ev.target.closest('#bar')) return;  // the page's own buttons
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

  // The system keyboard of a touch screen types into a hidden field.
  const typing = document.getElementById('typing');
  typing.addEventListener('beforeinput', (ev) => {
    startSound();
    if (ev.inputType === 'insertText' && ev.data) answer(typed(ev.data));
    else if (ev.inputType === 'deleteContentBackward') answer(namedKey('Backspace', 0));
    else if (ev.inputType === 'insertLineBreak' || ev.inputType === 'insertParagraph') answer(namedKey('Enter', 0));
    ev.preventDefault();
  });

  for (const button of document.querySelectorAll('#keys button[data-key], #keys button[data-text]')) {
    button.addEventListener('pointerdown', (ev) => {
      ev.preventDefault();
      startSound();
      answer(button.dataset.key ? namedKey(button.dataset.key, 0) : typed(button.dataset.text));
    });
  }
  document.getElementById('keyboard').addEventListener('click', () => typing.focus());
  window.addEventListener('touchstart', () => document.body.classList.add('touch'), { once: true, passive: true });
  if (matchMedia('(pointer: coarse)').matches) document.body.classList.add('touch');
  canvas.addEventListener('pointerdown', () => { startSound(); canvas.focus(); });

  // ---- Full screen --------------------------------------------------------

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);

  // ---- Sound ----------------------------------------------------------------
  // The tone module plays on the audio thread; the sound starts with the
  // first key or click (the browser's rule), and rests after a silence.

  const LEAD = 0.05;          // seconds the sound runs behind the machine's clock
  const REST_AFTER = 5000;    // ms of silence before the sound rests
  const muteButton = document.getElementById('mute');
  let muted = localStorage.getItem('tr5-muted') === '1';
  let audio = null;
  let audioStarting = false;
  let restTimer = 0;

  function showMute() { muteButton.setAttribute('aria-pressed', muted ? 'true' : 'false'); }
  showMute();
  muteButton.addEventListener('click', () => {
    muted = !muted;
    localStorage.setItem('tr5-muted', muted ? '1' : '0');
    showMute();
    if (audio) audio.gain.gain.value = muted ? 0 : 1;
  });

  async function startSound() {
    if (testMode) return;
    if (audio) {
      if (audio.context.state === 'suspended') audio.context.resume();
      return;
    }
    if (audioStarting) return;
    audioStarting = true;
    try {
      const context = new AudioContext({ latencyHint: 'interactive' });
      const bytes = await (await fetch('tr5-tone.wasm')).arrayBuffer();
      const gain = context.createGain();
      gain.gain.value = muted ? 0 : 1;
      let send;
      if (context.audioWorklet) {
        await context.audioWorklet.addModule('tr5-tone.js');
        const node = new AudioWorkletNode(context, 'tr5-speaker', {
          numberOfInputs: 0, outputChannelCount: [1], processorOptions: { bytes, lead: LEAD },
        });
        node.connect(gain);
        send = (m) => node.port.postMessage(m);
        node.port.onmessage = (ev) => { soundHeard = ev.data.loud; };
      } else {
        // Without worklets (a page not served securely) the sound is made here.
        const { instance } = await WebAssembly.instantiate(bytes, {
          wasi_snapshot_preview1: { proc_exit: () => { throw new Error('the tone module stopped'); } },
        });
        const tone = instance.exports;
        tone._initialize();
        tone.tone_start(context.sampleRate, LEAD + 0.1);
        const node = context.createScriptProcessor(1024, 0, 1);
        node.onaudioprocess = (ev) => {
          const out = ev.outputBuffer.getChannelData(0);
          for (let i = 0; i < out.length; i += 128) {
            const n = Math.min(128, out.length - i);
            out.set(new Float32Array(tone.memory.buffer, tone.tone_render(n), n), i);
          }
        };
        node.connect(gain);
        send = (m) => (m.beep ? tone.tone_beep() : tone.tone_add(m.frequency, m.seconds, m.start));
      }
      gain.connect(context.destination);
      audio = { context, gain, send };
      restSoon();
    } catch (e) {
      say('Il suono non è disponibile: ' + e.message);
    }
  }

  // Hands a tone (or the beep) to the sound; it rests once every tone is over.
  let soundUntil = 0;
  function sound(message, seconds) {
    if (!audio) return;
    if (audio.context.state === 'suspended') audio.context.resume();
    audio.send(message);
    soundUntil = Math.max(soundUntil, performance.now() + seconds * 1000);
    restSoon();
  }

  function restSoon() {
    clearTimeout(restTimer);
    restTimer = setTimeout(() => { if (audio) audio.context.suspend(); },
                           Math.max(0, soundUntil - performance.now()) + REST_AFTER);
  }

  function beep() { sound({ beep: true }, 0.1); }

  // What the sound has done so far: its state, the tones handed to it and
  // the blocks of samples that were not silence (the worklet's last word).
  let tonesHanded = 0;
  let soundHeard = 0;
  tr5.sound = () => {
    if (audio) audio.send({ ask: true });
    return { state: audio ? audio.context.state : 'none', handed: tonesHanded, heard: soundHeard };
  };

  let toneSlot = 0;
  function tonesWaiting() {
    if (!M) return;
    if (!toneSlot) toneSlot = M._malloc(24);
    while (M._tr5_page_next_tone(toneSlot)) {
      const t = new Float64Array(M.HEAPU8.buffer, toneSlot, 3);
      sound({ frequency: t[0], seconds: t[1], start: t[2] }, t[1]);
      if (audio) ++tonesHanded;
    }
  }

  // ---- Files: download, upload, reset ---------------------------------------

  const fileList = document.getElementById('files');
  function refreshFileList() {
    if (!M) return;
    const names = diskNames();
    const chosen = fileList.value;
    fileList.replaceChildren(...names.map((n) => new Option(n, n)));
    if (names.includes(chosen)) fileList.value = chosen;
  }

  document.getElementById('download').addEventListener('click', () => {
    const name = fileList.value;
    const bytes = tr5.read(name);
    if (!bytes) return;
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  });

  document.getElementById('upload').addEventListener('change', async (ev) => {
    const file = ev.target.files[0];
    ev.target.value = '';
    if (!file || !M) return;
    if (!isDiskName(file.name)) return say('Il nome ' + file.name + ' non è un nome di file del disco.');
    if (file.size > LARGEST_FILE) return say('Il file ' + file.name + ' è troppo grande per il disco.');
    const name = await tr5.write(file.name, new Uint8Array(await file.arrayBuffer()));
    refreshFileList();
    say('Il file ' + name + ' è sul disco.');
  });

  document.getElementById('reset').addEventListener('click', async () => {
    if (!confirm('Rimettere il disco come in origine? I file scritti dai programmi andranno persi.')) return;
    try {
      const shipped = await shippedDisk();
      resetting = true;
      await syncChain;
      await storeAll(db || (await openDb()), shipped);
      location.reload();
    } catch (e) {
      resetting = false;
      say('Il disco non si è potuto rimettere in origine: ' + e.message);
    }
  });

  // ---- Start ----------------------------------------------------------------

  async function start() {
    let files = null;
    try {
      db = await openDb();
      if (!freshDisk) files = await loadStored(db);
    } catch (e) {
      say('Il browser non conserva il disco (IndexedDB): i file durano finché la pagina è aperta.');
      db = null;
    }
    if (!files) {
      files = await shippedDisk();
      if (db) await storeAll(db, files);
    }
    let script = null;
    if (testMode) {
      // Only a file of the page's own folder.
      const url = new URL(keysFile, location.href);
      const folder = new URL('.', location.href);
      if (url.origin !== folder.origin || !url.pathname.startsWith(folder.pathname)) throw new Error('the key script must be in the page\'s folder');
      const response = await fetch(url);
      if (!response.ok) throw new Error('cannot read the key script ' + keysFile);
      script = new Uint8Array(await response.arrayBuffer());
    }
    M = await createTr5Module({
      tr5Host: host,
      preRun: [(module) => {
        const FS = module.FS;
        FS.mkdir(DISK);
        for (const [name, bytes] of files) {
          if (!isFolderName(name)) continue;
          FS.writeFile(DISK + '/' + name, bytes);
          stored.set(name, signature(FS.stat(DISK + '/' + name)));
        }
        if (testMode) {
          FS.mkdir(SNAPSHOTS);
          FS.mkdir('/test');
          FS.writeFile('/test/keys', script);
          module.ENV.TR5_DISPLAY = 'headless';
          module.ENV.TR5_KEYS = '/test/keys';
          module.ENV.TR5_SNAPSHOTS = SNAPSHOTS;
        }
        M = module;
        running = true;
        runStartedAt = performance.now();
      }],
    });
    refreshFileList();
    askToKeepStorage();
    // Offline once loaded: the site's files are kept by a service worker
    // (where the browser allows one: a page served securely or from this machine).
    if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
  }

  window.addEventListener('pagehide', () => syncDisk());
  document.addEventListener('visibilitychange', () => { if (document.hidden) syncDisk(); else requestPaint(); });

  const script = document.createElement('script');
  script.src = 'tr5-module.js';
  const failed = (e) => {
    say('La pagina non è partita: ' + e.message);
    console.error(e);
    // As tr5 ends when it cannot start: a test learns it at once.
    if (testMode) tr5.exit = 2;
  };
  // One page at a time works on the disk, as one tr5 a disk folder: a
  // second tab waits until the first is closed.
  script.onload = () => {
    if (!navigator.locks) return start().catch(failed);
    let waiting = setTimeout(() => say('Il disco è in uso in un\'altra scheda: la pagina parte quando quella si chiude.'), 500);
    navigator.locks.request('tr5-disk', () => {
      clearTimeout(waiting);
      if (note.textContent.startsWith('Il disco è in uso')) say('');
      // Held while the page lives.
      return start().catch(failed).then(() => new Promise(() => {}));
    });
  };
  document.head.append(script);
})();
