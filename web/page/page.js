// pick6's page: the terminal widget at 80 x 25, its font scaled to the
// window; the program in it, a fresh instance for each run; the bell; and
// the kept rows, which the program keeps in local storage, as a download.
import { Terminal } from './xterm.mjs';

const kColumns = 80;
const kRows = 25;
// The storage entry of the kept rows, which the program is given as its
// --save file, and the name of their download.
const kKeptRows = 'pick6-kept-rows.txt';
const kRestartLine = 'Press any key to start pick6 again.';

// The sixteen text-mode colours, in the order of the ANSI numbers that the
// program sends for them.
const kTheme = {
  foreground: '#aaaaaa',
  background: '#000000',
  cursor: '#aaaaaa',
  black: '#000000',
  red: '#aa0000',
  green: '#00aa00',
  yellow: '#aa5500',
  blue: '#0000aa',
  magenta: '#aa00aa',
  cyan: '#00aaaa',
  white: '#aaaaaa',
  brightBlack: '#555555',
  brightRed: '#ff5555',
  brightGreen: '#55ff55',
  brightYellow: '#ffff55',
  brightBlue: '#5555ff',
  brightMagenta: '#ff55ff',
  brightCyan: '#55ffff',
  brightWhite: '#ffffff',
};

const screen = document.getElementById('screen');
const status = document.getElementById('status');
const download = document.getElementById('download');

// The widget's DOM renderer keeps the screen's text in the page, for
// find-in-page and copying; its screen-reader mode gives it to screen
// readers. The cursor is the text mode's underline.
const term = new Terminal({
  cols: kColumns,
  rows: kRows,
  theme: kTheme,
  fontFamily: 'monospace',
  fontSize: 16,
  cursorStyle: 'underline',
  cursorBlink: true,
  scrollback: kRows,
  macOptionIsMeta: true,
  screenReaderMode: true,
});
term.open(screen);

// ---- Size: the font that makes 80 x 25 cells fill the room they have.

function fitFont() {
  for (let attempt = 0; attempt < 2; ++attempt) {
    const drawn = term.element.querySelector('.xterm-screen').getBoundingClientRect();
    const room = screen.parentElement.getBoundingClientRect();
    if (drawn.width === 0 || drawn.height === 0) return;
    const scale = Math.min(room.width / drawn.width, room.height / drawn.height);
    const size = Math.max(6, Math.floor(term.options.fontSize * scale));
    if (size === term.options.fontSize) return;
    term.options.fontSize = size;
  }
}
fitFont();
window.addEventListener('resize', fitFont);

// ---- The bell: a short tone once the page may play sound (after a key),
// else a flash of the screen.

let audio = null;

function allowSound() {
  if (audio !== null || typeof AudioContext !== 'function') return;
  audio = new AudioContext();
}

function ring() {
  if (audio !== null && audio.state === 'running') {
    const tone = audio.createOscillator();
    const volume = audio.createGain();
    tone.frequency.value = 880;
    volume.gain.value = 0.1;
    tone.connect(volume).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.1);
  } else {
    screen.classList.add('flash');
    setTimeout(() => screen.classList.remove('flash'), 150);
  }
}
term.onBell(ring);

// ---- The kept rows.

// Whether the page may use its local storage: where it may not, the
// program runs without keeping rows.
function storageUsable() {
  try {
    localStorage.getItem(kKeptRows);
    return true;
  } catch (e) {
    return false;
  }
}

download.addEventListener('click', () => {
  let text = '';
  try {
    text = localStorage.getItem(kKeptRows) || '';
  } catch (e) {
    return;
  }
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
  link.download = kKeptRows;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
  term.focus();
});

// ---- Timing, for the figures: the first screen drawn after the page
// began loading, and each key to the frame that answers it.

let firstScreenMarked = false;
let keyTypedAt = null;

function frameShown() {
  if (!firstScreenMarked) {
    firstScreenMarked = true;
    performance.mark('pick6-first-screen');
  }
  if (keyTypedAt !== null) {
    performance.measure('pick6-key-to-frame', { start: keyTypedAt, end: performance.now() });
    keyTypedAt = null;
  }
}

// ---- A run: one instance of the program, its input and its end.

let run = null;

function newRun() {
  return {
    typed: [],        // byte arrays the widget sent, not yet read
    reader: null,     // the program's pending read: its resolve function
    ended: false,
  };
}

// Up to capacity bytes of what was typed in a run, the rest kept for later.
function takeTyped(run, capacity) {
  const out = new Uint8Array(capacity);
  let size = 0;
  while (run.typed.length > 0 && size < capacity) {
    const bytes = run.typed[0];
    const part = Math.min(bytes.length, capacity - size);
    out.set(bytes.subarray(0, part), size);
    size += part;
    if (part === bytes.length) run.typed.shift();
    else run.typed[0] = bytes.subarray(part);
  }
  return out.subarray(0, size);
}

const encoder = new TextEncoder();

term.onData((data) => {
  allowSound();
  if (run.ended) {
    start();
    return;
  }
  if (keyTypedAt === null) keyTypedAt = performance.now();
  run.typed.push(encoder.encode(data));
  if (run.reader !== null) {
    const resolve = run.reader;
    run.reader = null;
    resolve();
  }
});

// What the program calls (web/src/web_backend.cpp).
function pageFor(thisRun, zone) {
  return {
    zone,
    write(bytes) {
      term.write(bytes, () => requestAnimationFrame(frameShown));
    },
    read(capacity, timeoutMs) {
      if (thisRun.typed.length > 0) return Promise.resolve(takeTyped(thisRun, capacity));
      return new Promise((resolve) => {
        let timer = null;
        thisRun.reader = () => {
          clearTimeout(timer);
          resolve(takeTyped(thisRun, capacity));
        };
        if (timeoutMs >= 0) {
          timer = setTimeout(() => {
            thisRun.reader = null;
            resolve(new Uint8Array(0));
          }, timeoutMs);
        }
      });
    },
    // The run is over: the offer to start again goes on the line below
    // the picture, where the program left the cursor. The promise never
    // settles, so that the instance stays where it stopped until dropped.
    end(exitStatus) {
      thisRun.ended = true;
      document.documentElement.dataset.pick6Status = String(exitStatus);
      term.write(kRestartLine, () => requestAnimationFrame(frameShown));
      return new Promise(() => {});
    },
  };
}

function report(text) {
  status.textContent = text;
  console.warn(text);
}

// The browser's current zone as a TZ of pick6's form: three letters and the
// whole hours west of UTC. The program reads TZ by its own rules, as on
// Linux, so a page without ?TZ= gives the rows that --print gives under
// the TZ of the browser's zone.
function browserZone() {
  return `UTC${Math.round(new Date().getTimezoneOffset() / 60)}`;
}

function start() {
  term.reset();
  run = newRun();
  delete document.documentElement.dataset.pick6Status;
  const zone = new URLSearchParams(location.search).get('TZ') ?? browserZone();
  const kept = storageUsable();
  download.disabled = !kept;
  if (!kept) report('This page may not use the browser\'s storage here: kept rows are not saved.');
  Pick6Program({
    arguments: kept ? ['--save', kKeptRows] : [],
    print: (text) => console.log(text),
    printErr: report,
    pick6Page: pageFor(run, zone),
  }).catch((error) => report(`pick6 could not start: ${error}`));
}

start();
term.focus();
