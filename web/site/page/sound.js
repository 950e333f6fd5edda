// The speaker: the tone module plays on the audio thread; the sound starts
// with the first key or click (the browser's rule), and rests after a
// silence. Sound that cannot start says so once, in the page's note.
import { page } from './module.js';
import { say } from './notes.js';

const LEAD = 0.05;          // seconds the sound runs behind the machine's clock
const REST_AFTER = 5000;    // ms of silence before the sound rests
const START_WITHIN = 3000;  // ms a started sound has to be running
const muteButton = document.getElementById('mute');
let muted = localStorage.getItem('tr5-muted') === '1';
let audio = null;
let audioStarting = false;
let restTimer = 0;
let enabled = true;

function showMute() { muteButton.setAttribute('aria-pressed', muted ? 'true' : 'false'); }
showMute();
muteButton.addEventListener('click', () => {
  muted = !muted;
  localStorage.setItem('tr5-muted', muted ? '1' : '0');
  showMute();
  if (audio) audio.gain.gain.value = muted ? 0 : 1;
});

// Test mode plays no sound.
export function disableSound() { enabled = false; }

let toldSilent = false;
function tellSilent() {
  if (toldSilent) return;
  toldSilent = true;
  say('Il suono non parte in questo browser: i programmi vanno avanti senza.');
}

// A context that stays suspended, or whose resume never settles, is told once.
function resumeOrTell(context) {
  if (context.state === 'running') return;
  let settled = false;
  context.resume().then(() => { settled = true; }, () => { settled = true; });
  setTimeout(() => { if (!settled || context.state !== 'running') tellSilent(); }, START_WITHIN);
}

export async function startSound() {
  if (!enabled) return;
  if (audio) {
    if (audio.context.state === 'suspended') audio.context.resume();
    return;
  }
  if (audioStarting) return;
  audioStarting = true;
  try {
    const context = new AudioContext({ latencyHint: 'interactive' });
    resumeOrTell(context);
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
    if (!toldSilent) say('Il suono non è disponibile: ' + e.message);
    toldSilent = true;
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

export function beep() { sound({ beep: true }, 0.1); }

// What the sound has done so far: its state, the tones handed to it and
// the blocks of samples that were not silence (the worklet's last word).
let tonesHanded = 0;
let soundHeard = 0;
export function soundReport() {
  if (audio) audio.send({ ask: true });
  return { state: audio ? audio.context.state : 'none', handed: tonesHanded, heard: soundHeard };
}

// The tones the speaker queued since the last look.
let toneSlot = 0;
export function tonesWaiting() {
  const M = page.M;
  if (!M) return;
  if (!toneSlot) toneSlot = M._malloc(24);
  while (M._tr5_page_next_tone(toneSlot)) {
    const t = new Float64Array(M.HEAPU8.buffer, toneSlot, 3);
    sound({ frequency: t[0], seconds: t[1], start: t[2] }, t[1]);
    if (audio) ++tonesHanded;
  }
}
