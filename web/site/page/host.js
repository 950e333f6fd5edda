// The page's half of the module's waits (page_host.js): a sleep ends on a
// wake from the page (a key) or at its timeout, a yield at the browser's
// next turn; while the module sleeps the page draws, plays and takes keys.
// Each time the module lets the page run, `lookedIn` is called.
export function makeHost({ lookedIn, woken, snapshot, ended, say, hush }) {
  const sleepers = [];
  const yielded = [];
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    const resume = yielded.shift();
    if (resume) resume();
  };

  function wakeSleeper(sleeper) {
    const i = sleepers.indexOf(sleeper);
    if (i < 0) return;
    sleepers.splice(i, 1);
    clearTimeout(sleeper.timer);
    // After the caller (a key handler inside the module) has returned.
    queueMicrotask(sleeper.resume);
  }

  return {
    sleep(word, milliseconds, resume) {
      const sleeper = { word, resume, timer: 0 };
      sleeper.timer = setTimeout(() => wakeSleeper(sleeper), milliseconds);
      sleepers.push(sleeper);
      lookedIn();
    },
    wake(word) {
      for (const sleeper of sleepers.slice()) if (sleeper.word === word) wakeSleeper(sleeper);
      woken();
    },
    yieldNow(resume) {
      yielded.push(resume);
      channel.port2.postMessage(0);
      lookedIn();
    },
    // A snapshot of the headless display, as its JSON text.
    snapshot(name, json) { snapshot(name, json); },
    ended(status) { ended(status); },
    // The reader's words, and a key that cuts them off.
    say(text) { say(text); },
    hush() { hush(); },
  };
}
