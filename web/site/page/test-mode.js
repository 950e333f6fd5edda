// Test mode (?keys=FILE): the headless display inside the page plays the
// key script on its virtual clock; each snapshot the module hands over is
// published in window.tr5.snapshots as it is taken.
export const params = new URLSearchParams(location.search);
export const keysFile = params.get('keys');
export const testMode = keysFile !== null;

const SCRIPT = '/test/keys';

// A key script, read from the page's own folder only.
export async function readPageScript(name) {
  const url = new URL(name, location.href);
  const folder = new URL('.', location.href);
  if (url.origin !== folder.origin || !url.pathname.startsWith(folder.pathname))
    throw new Error('the key script must be in the page\'s folder');
  const response = await fetch(url);
  if (!response.ok) throw new Error('cannot read the key script ' + name);
  return new Uint8Array(await response.arrayBuffer());
}

export function readKeyScript() { return readPageScript(keysFile); }

// ?play=FILE: the script plays on the page itself, at its own pace.
export const playFile = params.get('play');

export function setUpReplay(module, script) {
  module.FS.mkdir('/test');
  module.FS.writeFile(SCRIPT, script);
  module.ENV.TR5_KEYS = SCRIPT;
}

// Sets the module up to play `script` on the headless display.
export function setUpTestRun(module, script) {
  module.FS.mkdir('/test');
  module.FS.writeFile(SCRIPT, script);
  module.ENV.TR5_DISPLAY = 'headless';
  module.ENV.TR5_KEYS = SCRIPT;
  // &speak=1: each snapshot says what the reader would.
  if (params.get('speak') === '1') module.ENV.TR5_SPEAK = '1';
}

export function publishSnapshot(tr5, name, json) {
  tr5.snapshots[name] = JSON.parse(json);
}
