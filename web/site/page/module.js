// The module of the disk (tr5-module.js or tr5-module-simd.js) once it runs,
// and the plain pieces every part of the page needs to talk to it.
export const page = {
  M: null,          // the module
  running: false,   // the disk's cycle goes on
};

const decoder = new TextDecoder();
const encoder = new TextEncoder();

// The text of a C string in the module's memory.
export function cString(p) {
  const heap = page.M.HEAPU8;
  return decoder.decode(heap.subarray(p, heap.indexOf(0, p)));
}

// Calls `use` with `text` as a C string in the module's memory.
export function withString(text, use) {
  const M = page.M;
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

// A tiny module that only a browser with WebAssembly's 128-bit vectors
// accepts: a function that makes one (i32.const 0, i8x16.splat).
const SIMD_PROBE = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,   // header
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,         // type: () -> v128
  0x03, 0x02, 0x01, 0x00,                           // one function of it
  0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0x0b,  // its body
]);

// The browser feature the page cannot do without that is missing, or null.
export function missingFeature() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') return 'WebAssembly';
  return null;
}

// The module's script for this browser: with the vectors where they are
// (plotfrac's figures come faster), without them elsewhere.
export function moduleScript() {
  let simd = false;
  try {
    simd = WebAssembly.validate(SIMD_PROBE);
  } catch {
    simd = false;
  }
  return simd ? 'tr5-module-simd.js' : 'tr5-module.js';
}

// Loads the module's script; resolves once createTr5Module is there.
export function loadModuleScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = () => resolve();
    script.onerror = () => reject(new Error('cannot load ' + src));
    document.head.append(script);
  });
}
