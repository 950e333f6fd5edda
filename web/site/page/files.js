// The page's file controls: a disk file downloaded, a file uploaded onto
// the disk, the disk put back as shipped.
import { diskNames, isDiskName, readFile, resetDisk, tooLarge, writeFile } from './storage.js';
import { page } from './module.js';
import { say } from './notes.js';

const fileList = document.getElementById('files');

export function refreshFileList() {
  if (!page.M) return;
  const names = diskNames();
  const chosen = fileList.value;
  fileList.replaceChildren(...names.map((n) => new Option(n, n)));
  if (names.includes(chosen)) fileList.value = chosen;
}

// Offers `blob` to the browser's downloads under `name`.
export function offerDownload(blob, name) {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

document.getElementById('download').addEventListener('click', () => {
  const name = fileList.value;
  const bytes = readFile(name);
  if (bytes) offerDownload(new Blob([bytes], { type: 'application/octet-stream' }), name);
});

document.getElementById('upload').addEventListener('change', async (ev) => {
  const file = ev.target.files[0];
  ev.target.value = '';
  if (!file || !page.M) return;
  if (!isDiskName(file.name)) return say('Il nome ' + file.name + ' non è un nome di file del disco.');
  if (tooLarge(file.size)) return say('Il file ' + file.name + ' è troppo grande per il disco.');
  const name = await writeFile(file.name, new Uint8Array(await file.arrayBuffer()));
  refreshFileList();
  say('Il file ' + name + ' è sul disco.');
});

document.getElementById('reset').addEventListener('click', async () => {
  if (!confirm('Rimettere il disco come in origine? I file scritti dai programmi andranno persi.')) return;
  try {
    await resetDisk();
  } catch (e) {
    say('Il disco non si è potuto rimettere in origine: ' + e.message);
  }
});

// The controls act only on a disk this page holds: not before it has it.
const controls = () => document.querySelectorAll('#bar button, #bar select, #bar input, #keys button');
export function controlsEnabled(on) {
  for (const c of controls()) c.disabled = !on;
  document.getElementById('bar').classList.toggle('waiting', !on);
}
