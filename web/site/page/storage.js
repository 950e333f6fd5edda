// The disk folder kept in IndexedDB: one record a file, keyed by its name;
// a file is replaced or removed in one transaction, so a closed tab leaves
// the old file or the new, whole. Without IndexedDB the disk lives in the
// module's memory only, and the page says so for as long as it runs.
import { page } from './module.js';
import { lasting, once, say } from './notes.js';

export const DISK = '/disk';
const LARGEST_FILE = 64 << 20;  // as the machine's own reader
const DB_NAME = 'tr5-disk';
const FILES = 'files';
const META = 'meta';
// The launcher's own bookkeeping: written at every hand-over, not the user's.
const LAUNCHER_FILES = new Set(['menu.ini', 'program.bat']);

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

// A plain file name in the disk folder.
export function isFolderName(name) {
  return typeof name === 'string' && name.length > 0 && name.length <= 255 && !name.includes('..') &&
    name !== '.' && !/[\/\\:\0-\x1f]/.test(name);
}

// A file of the disk. Names starting with a dot are the files being
// written aside, not yet files of the disk.
export function isDiskName(name) { return isFolderName(name) && name[0] !== '.'; }

function folderNames() {
  const FS = page.M.FS;
  return FS.readdir(DISK).filter((n) => isFolderName(n) && FS.isFile(FS.stat(DISK + '/' + n).mode)).sort();
}

export function diskNames() { return page.M ? folderNames().filter(isDiskName) : []; }

export function readFile(name) {
  if (!page.M || !isDiskName(name) || !diskNames().includes(name)) return null;
  return page.M.FS.readFile(DISK + '/' + name).slice();
}

// What was last stored of each file: MEMFS's node and its time and size.
const stored = new Map();
let db = null;
let changedListener = () => {};

function signature(st) { return st.ino + ':' + st.mtime.getTime() + ':' + st.size; }

// Opens the stored disk (the shipped one on a first visit or with `fresh`):
// the files to lay out in the module's folder.
export async function openDisk({ fresh }) {
  let files = null;
  try {
    db = await openDb();
    if (!fresh) files = await loadStored(db);
  } catch {
    db = null;
    lasting('Il browser non conserva il disco: i file durano finché la scheda resta aperta.');
  }
  if (!files) {
    files = await shippedDisk();
    if (db) await storeAll(db, files);
  }
  return files;
}

// Lays the files out in the module's disk folder, as stored.
export function layOut(FS, files) {
  FS.mkdir(DISK);
  for (const [name, bytes] of files) {
    if (!isFolderName(name)) continue;
    FS.writeFile(DISK + '/' + name, bytes);
    stored.set(name, signature(FS.stat(DISK + '/' + name)));
  }
}

// Called with the disk's names after each store that changed them.
export function onStored(listener) { changedListener = listener; }

// Stores what changed in the disk folder since the last time; one pass
// after another, each resolved once what it saw is stored. The files
// written aside are stored too, as a folder keeps them: a tab closed
// meanwhile leaves them to the next start, which tidies them as the
// native disk does (their writer is gone).
let syncChain = Promise.resolve();
export function syncDisk() {
  syncChain = syncChain.then(storeChanges, storeChanges);
  return syncChain;
}

let resetting = false;  // the disk goes back as shipped: nothing of this page is stored any more

async function storeChanges() {
  const M = page.M;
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
    changedListener();
    if (changed.some((name) => isDiskName(name) && !LAUNCHER_FILES.has(name))) askToKeep();
  } catch (e) {
    say('Il disco non si è potuto salvare nel browser: ' + e.message);
  }
}

// Looked at when the module lets the page run, ten times a second at
// most (a program that waits for a key still lets it run every second).
let lastSync = 0;
export function syncSoon() {
  const now = performance.now();
  if (now - lastSync < 100) return;
  lastSync = now;
  syncDisk();
}

// Once a file of the user's is kept, the browser is asked to keep the disk
// under storage pressure too; only then, since a browser may ask its user
// about it. Where it promises nothing, one short line says so, once.
let askedToKeep = false;
async function askToKeep() {
  if (askedToKeep) return;
  askedToKeep = true;
  let kept = false;
  try {
    kept = await navigator.storage.persisted() || await navigator.storage.persist();
  } catch {
    kept = false;
  }
  if (!kept) once('persist', 'Il browser potrebbe cancellare il disco quando gli manca spazio.');
}

// Puts a file into the disk folder, as uploading it does; resolves to its
// name once it is stored.
export async function writeFile(name, bytes) {
  const M = page.M;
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
}

export function tooLarge(size) { return size > LARGEST_FILE; }

// Puts the disk back as shipped and starts the page again on it.
export async function resetDisk() {
  const shipped = await shippedDisk();
  resetting = true;
  try {
    await syncChain;
    if (db) await storeAll(db, shipped);
  } catch (e) {
    resetting = false;
    throw e;
  }
  location.reload();
}
