// The speaker on the audio thread: the tone module (tr5-tone.wasm) renders
// the tones the page hands over, 128 samples at a time.
class Tr5Speaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { bytes, lead } = options.processorOptions;
    const module = new WebAssembly.Module(bytes);
    this.tone = new WebAssembly.Instance(module, {
      wasi_snapshot_preview1: { proc_exit: () => { throw new Error('the tone module stopped'); } },
    }).exports;
    this.tone._initialize();
    this.tone.tone_start(sampleRate, lead);
    this.loud = 0;  // blocks with a sample that was not silence
    this.port.onmessage = (ev) => {
      const m = ev.data;
      if (m.ask) this.port.postMessage({ loud: this.loud });
      else if (m.beep) this.tone.tone_beep();
      else this.tone.tone_add(m.frequency, m.seconds, m.start);
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const p = this.tone.tone_render(out.length);
    if (p) {
      out.set(new Float32Array(this.tone.memory.buffer, p, out.length));
      if (out.some((v) => v !== 0)) ++this.loud;
    }
    for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(out);
    return true;
  }
}

registerProcessor('tr5-speaker', Tr5Speaker);
