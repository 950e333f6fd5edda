// Test mode (?keys=FILE): the headless display inside the page plays the
// key script on its virtual clock; each snapshot the module hands over is
// published in window.tr5.snapshots as it is taken.
export const params = new URLSearchParams(location.search);
export const keysFile = params.get('keys');
export const testMode = keysFile !== null;

const SCRIPT = '/test/keys';

// The key script, read from the page's own folder only.
export async function readKeyScript() {
  const url = new URL(keysFile, location.href);
  const folder = new URL('.', location.href);
  if (url.origin !== folder.origin || !url.pathname.startsWith(folder.pathname))
    throw new Error('the key script must be in the page\'s folder');
  const response = await fetch(url);
  if (!response.ok) throw new Error('cannot read the key script ' + keysFile);
  return new Uint8Array(await response.arrayBuffer());
}

// Sets the module up to play `script` on the headless display.
export function setUpTestRun(module, script) {
  module.FS.mkdir('/test');
  module.FS.writeFile(SCRIPT, script);
  module.ENV.TR5_DISPLAY = 'headless';
  module.ENV.TR5_KEYS = SCRIPT;
}

export function publishSnapshot(tr5, name, json) {
  tr5.snapshots[name] = JSON.parse(json);
}
