// What the page tells the user, under the screen: a passing note (the last
// thing done), and lasting lines that stay until the user closes them or
// for as long as they hold.
const note = document.getElementById('note');
const notices = document.getElementById('notices');

// The last thing done, or what went wrong with it.
export function say(text) { note.textContent = text; }
export function said() { return note.textContent; }

// A line that holds as long as the page does (nothing closes it).
export function lasting(text) {
  const line = document.createElement('div');
  line.className = 'notice';
  line.textContent = text;
  notices.append(line);
  return line;
}

// A line shown once on this browser, which the user can close.
export function once(key, text) {
  const remembered = 'tr5-noted-' + key;
  try {
    if (localStorage.getItem(remembered)) return null;
    localStorage.setItem(remembered, '1');
  } catch {
    // Without storage it is shown on this visit all the same.
  }
  const line = lasting(text);
  const close = document.createElement('button');
  close.className = 'close';
  close.textContent = '×';
  close.setAttribute('aria-label', 'Chiudi');
  close.addEventListener('click', () => line.remove());
  line.append(close);
  return line;
}
