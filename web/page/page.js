// pick6's page: the program's 80 x 25 cells drawn into the page's own grid,
// one element a row and a span for each run of one colour, scaled to the
// window; the keyboard's key events and text handed to the program, a fresh
// instance of it for each run; keys to tap below the grid; a live region
// that says whole lines; the kept rows, which the program keeps in local
// storage, as a download, with what the storage refused kept here; a
// service worker for offline use.
'use strict';

(() => {
  const kColumns = 80;
  const kRows = 25;
  // The storage entry of the kept rows, which the program is given as its
  // --save file, and the name of their download.
  const kKeptRows = 'pick6-kept-rows.txt';
  const kRestartLine = 'Press any key to start pick6 again.';
  // Modifier bits, as web/src/web_keys.h reads them.
  const kShift = 1;
  const kCtrl = 2;
  const kAlt = 4;
  const kAltGraph = 8;
  const kMeta = 16;
  // A run's attribute word (web/src/web_frame.h): the cursor's cell.
  const kCursorRun = 0x100;

  const room = document.getElementById('room');
  const screen = document.getElementById('screen');
  const grid = document.getElementById('grid');
  const input = document.getElementById('input');
  const status = document.getElementById('status');
  const download = document.getElementById('download');
  const keysBar = document.getElementById('keys');
  const spoken = document.getElementById('spoken');

  // ---- What the page needs: said in one sentence where it is missing.

  function need(sentence) {
    screen.hidden = true;
    keysBar.hidden = true;
    const text = document.createElement('p');
    text.className = 'needs';
    text.textContent = sentence;
    room.append(text);
  }

  if (location.protocol === 'file:') {
    need('pick6 needs to be loaded from a web server (any static one will do), not opened as a file.');
    return;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    need('pick6 needs WebAssembly, which this browser lacks or has turned off.');
    return;
  }
  if (typeof Pick6Program !== 'function') {
    need('pick6 needs its program, pick6.js, which did not load: try loading the page again.');
    return;
  }

  // The program, fetched and compiled once for every run: from its bytes
  // where the server does not say it is WebAssembly, which streaming needs.
  const compiled = fetch('pick6.wasm', {credentials: 'same-origin'}).then(async (response) => {
    if (!response.ok) throw new Error(`pick6.wasm: ${response.status} ${response.statusText}`);
    const type = (response.headers.get('Content-Type') || '').split(';')[0].trim();
    if (type === 'application/wasm' && typeof WebAssembly.compileStreaming === 'function')
      return WebAssembly.compileStreaming(response);
    return WebAssembly.compile(await response.arrayBuffer());
  });

  // ---- The grid: its rows, their runs, and each row's text for reading
  // the prompt and saying lines.

  // The page comes with the program's first screen in its rows
  // (web/first_screen.js), which the program draws again once it runs.
  const rows = [];
  const runs = [];
  const texts = [];
  for (let row = 0; row < kRows; ++row) {
    let element = grid.children[row];
    if (element === undefined) {
      element = document.createElement('div');
      element.className = 'row';
      grid.append(element);
    }
    rows.push(element);
    runs.push([...element.children]);
    texts.push(element.textContent);
  }

  const classNames = new Map();
  function classOf(attribute) {
    let name = classNames.get(attribute);
    if (name === undefined) {
      name = `f${attribute & 15} b${(attribute >> 4) & 7}`;
      if (attribute & 0x80) name += ' k';
      if (attribute & kCursorRun) name += ' c';
      classNames.set(attribute, name);
    }
    return name;
  }

  function span(className, text) {
    const element = document.createElement('span');
    if (className) element.className = className;
    element.textContent = text;
    return element;
  }

  // A frame's words: the rows that changed, each drawn anew run by run or
  // with the text of some runs replaced.
  function drawFrame(words) {
    let at = 0;
    const next = () => words[at++];
    const text = () => {
      const length = next();
      const part = String.fromCharCode.apply(null, words.subarray(at, at + length));
      at += length;
      return part;
    };
    next();  // the cursor's column and row: its cell is the run that shows it
    next();
    const bells = next();
    const count = next();
    const changed = [];
    for (let i = 0; i < count; ++i) {
      const row = next();
      const anew = next() === 0;
      const items = next();
      if (anew) {
        const spans = [];
        for (let r = 0; r < items; ++r) {
          const attribute = next();
          spans.push(span(classOf(attribute), text()));
        }
        rows[row].replaceChildren(...spans);
        runs[row] = spans;
      } else {
        for (let r = 0; r < items; ++r) {
          const index = next();
          runs[row][index].firstChild.data = text();
        }
      }
      texts[row] = rows[row].textContent;
      changed.push(row);
    }
    if (bells > 0) ring();
    frameDrawn(changed);
  }

  // ---- Size: the font that makes 80 x 25 cells fill the room they have.

  // The width of a row's 80 cells at a font of 1px, from a row of them
  // that is never seen; a row is 1.25 of the font high (page.css).
  const probe = document.createElement('div');
  probe.id = 'probe';
  probe.setAttribute('aria-hidden', 'true');
  probe.textContent = '0'.repeat(kColumns);
  screen.append(probe);
  function fit() {
    const width = probe.getBoundingClientRect().width / 100;
    if (width === 0) return;
    const scale = Math.min(room.clientWidth / width, room.clientHeight / (kRows * 1.25));
    grid.style.fontSize = `${Math.max(4, Math.floor(scale * 0.98 * 100) / 100)}px`;
  }
  if (typeof ResizeObserver === 'function') new ResizeObserver(fit).observe(room);
  else window.addEventListener('resize', fit);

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
      grid.classList.add('flash');
      setTimeout(() => grid.classList.remove('flash'), 150);
    }
  }

  // ---- What the screen shows: the prompt that waits, read from the
  // dialogue's own lines, for the keys to tap and the phone's keyboard.

  function promptShown() {
    if (run.ended) return 'ended';
    if (texts[24].includes('Keep this pick?')) return 'keep';
    if (texts[24].includes('All Picks Made for This Screen')) return 'full';
    if (texts[7].includes('in the range of 1 to')) return 'range';
    if (texts[6].includes('Enter the Upper Number')) return 'upper';
    return 'other';
  }

  // The keys below the grid for each prompt: its answers, and Esc.
  const kEscape = ['Esc', {key: 'Escape', code: 'Escape'}];
  const kContinue = ['Continue', {key: ' ', code: 'Space'}];
  const kKeysFor = {
    upper: [['Enter', {key: 'Enter', code: 'Enter'}], kEscape],
    range: [kContinue, kEscape],
    keep: [['Keep', {key: 'k', code: 'KeyK'}], ['N Reject', {key: 'n', code: 'KeyN'}],
           ['Q Quit', {key: 'q', code: 'KeyQ'}], kEscape],
    full: [kContinue, kEscape],
    ended: [['Start again', {key: 'Enter', code: 'Enter'}]],
    other: [kEscape],
  };

  let keysShown = null;
  function showKeys(prompt) {
    input.inputMode = prompt === 'upper' ? 'numeric' : 'text';
    input.enterKeyHint = prompt === 'upper' ? 'enter' : 'next';
    if (prompt === keysShown) return;
    keysShown = prompt;
    const focused = keysBar.contains(document.activeElement);
    const buttons = kKeysFor[prompt].map(([label, key]) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.addEventListener('click', () => {
        allowSound();
        if (run.ended) start();
        else typeKey(key.key, key.code, 0, performance.now());
      });
      // A tap keeps the focus where it is, so that a phone's keyboard
      // neither comes up nor goes away with it.
      button.addEventListener('mousedown', (event) => event.preventDefault());
      return button;
    });
    keysBar.replaceChildren(...buttons);
    if (focused) buttons[0].focus();
  }

  // ---- The live region: whole lines as the dialogue shows them, a pick
  // row as its six numbers; a line that grows or shrinks by what is typed
  // at its end is not said again.

  const said = texts.map(() => '');
  const kSpokenLines = 100;

  function lineOf(text) {
    const line = text.trim().replace(/\s+/g, ' ');
    return /^\d+( - \d+){5}$/.test(line) ? line.split(' - ').join(' ') : line;
  }

  function say(line) {
    const paragraph = document.createElement('p');
    paragraph.textContent = line;
    spoken.append(paragraph);
    while (spoken.childElementCount > kSpokenLines) spoken.firstElementChild.remove();
  }

  const kPickRow = /^\d+( \d+){5}$/;
  const kKeepPrompt = 'Keep this pick?';

  // The lines of the rows that changed, top to bottom. A prompt to keep a
  // row comes with the row it asks about, even where that row's numbers
  // stand as they stood (a fresh screen in the same second starts with the
  // same rows).
  function sayRows(changed) {
    const lines = [];
    for (const row of changed) {
      const line = lineOf(texts[row]);
      const before = said[row];
      said[row] = line;
      if (line === '' || (before !== '' && (line.startsWith(before) || before.startsWith(line)))) continue;
      if (line.startsWith(kKeepPrompt)) {
        let offered = kRows - 2;
        while (offered > 0 && !kPickRow.test(said[offered])) --offered;
        if (offered > 0 && !lines.includes(said[offered])) lines.push(said[offered]);
      }
      lines.push(line);
    }
    for (const line of lines) say(line);
  }

  // ---- Timing, for the figures (bench/web_bench.py): the first screen
  // drawn after the page began loading, and each key to the DOM that
  // answers it and to the frame that shows it.

  let firstScreenMarked = false;
  let keyTypedAt = null;

  function frameDrawn(changed) {
    const typedAt = keyTypedAt;
    keyTypedAt = null;
    sayRows(changed);
    showKeys(promptShown());
    if (typedAt !== null) performance.measure('pick6-key-to-dom', {start: typedAt, end: performance.now()});
    requestAnimationFrame(() => {
      if (!firstScreenMarked) {
        firstScreenMarked = true;
        performance.mark('pick6-first-screen');
      }
      if (typedAt !== null)
        performance.measure('pick6-key-to-frame', {start: typedAt, end: performance.now()});
    });
  }

  // ---- The kept rows: the program appends each to the storage entry
  // (journal/src/journal_file_web.cpp) and tells the page; the rows the
  // storage refused stay here, for the download, until the tab closes.

  let storedText = '';
  const notStored = [];
  try {
    storedText = localStorage.getItem(kKeptRows) || '';
  } catch (e) {
    storedText = '';
  }

  function plural(count, one, more) {
    return count === 1 ? one : more;
  }

  function kept(line, failed) {
    if (failed === 0) {
      storedText += line;
      return;
    }
    notStored.push(line);
    const count = notStored.length;
    const why = failed === 1 ? 'the browser\'s storage for this page is full'
                             : 'the browser does not let this page use its storage';
    report(`${count} kept ${plural(count, 'row is', 'rows are')} not stored: ${why}. ` +
           `Download kept rows still holds ${plural(count, 'it', 'them')} until this tab closes.`);
    download.disabled = false;
  }

  function keptText() {
    let text = storedText;
    try {
      text = localStorage.getItem(kKeptRows) || '';
    } catch (e) {
      // The storage went away: what this page stored, as it knows it.
    }
    return text + notStored.join('');
  }

  download.hidden = false;
  download.addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([keptText()], {type: 'text/plain'}));
    link.download = kKeptRows;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
    focusScreen();
  });

  function report(text) {
    status.textContent = text;
  }

  // ---- A run: one instance of the program, its input and its end.

  let run = {inputs: [], reader: null, ended: true};

  function give(thisRun, item) {
    thisRun.inputs.push(item);
    if (thisRun.reader !== null) {
      const resolve = thisRun.reader;
      thisRun.reader = null;
      resolve();
    }
  }

  function typeKey(key, code, modifiers, at) {
    if (keyTypedAt === null) keyTypedAt = at;
    give(run, {key, code, modifiers});
  }

  function typeText(text) {
    if (text === '') return;
    if (run.ended) {
      start();
      return;
    }
    if (keyTypedAt === null) keyTypedAt = performance.now();
    for (const character of text) give(run, {character: character.codePointAt(0)});
  }

  // What the program calls (web/src/web_backend.cpp).
  function pageFor(thisRun, zone) {
    return {
      zone,
      frame: drawFrame,
      kept,
      read(timeoutMs) {
        if (thisRun.inputs.length > 0) return Promise.resolve(thisRun.inputs.shift());
        return new Promise((resolve) => {
          let timer = null;
          thisRun.reader = () => {
            clearTimeout(timer);
            resolve(thisRun.inputs.shift());
          };
          if (timeoutMs >= 0) {
            timer = setTimeout(() => {
              thisRun.reader = null;
              resolve(null);
            }, timeoutMs);
          }
        });
      },
      // The run is over: the offer to start again goes on the grid's row
      // below the picture. The promise never settles, so that the instance
      // stays where it stopped until dropped.
      end(exitStatus, offerRow) {
        thisRun.ended = true;
        document.documentElement.dataset.pick6Status = String(exitStatus);
        for (const cursor of grid.querySelectorAll('.c')) cursor.classList.remove('c');
        // The offer in the page's own colours over the row's first cells,
        // as a terminal writes it; the rest of the row as the program left
        // it, the cursor on the cell after the offer.
        const cells = [];
        for (const run of runs[offerRow])
          for (const character of run.textContent) cells.push([character, run.className]);
        const spans = [span('p', kRestartLine)];
        let column = kRestartLine.length;
        spans.push(span(`${cells[column][1]} c`, cells[column][0]));
        for (++column; column < kColumns;) {
          const className = cells[column][1];
          let text = '';
          while (column < kColumns && cells[column][1] === className) text += cells[column++][0];
          spans.push(span(className, text));
        }
        rows[offerRow].replaceChildren(...spans);
        runs[offerRow] = spans;
        texts[offerRow] = rows[offerRow].textContent;
        frameDrawn([offerRow]);
        return new Promise(() => {});
      },
    };
  }

  // The browser's current zone as a TZ of pick6's form: three letters and
  // the whole hours west of UTC. The program reads TZ by its own rules, as
  // on Linux, so a page without ?TZ= gives the rows that --print gives
  // under the TZ of the browser's zone.
  function browserZone() {
    return `UTC${Math.round(new Date().getTimezoneOffset() / 60)}`;
  }

  function start() {
    run = {inputs: [], reader: null, ended: false};
    const thisRun = run;
    delete document.documentElement.dataset.pick6Status;
    const zone = new URLSearchParams(location.search).get('TZ') ?? browserZone();
    Pick6Program({
      arguments: ['--save', kKeptRows],
      print: (text) => console.log(text),
      // The program's own report of rows not saved names a file; the page
      // has said so already, in the browser's words.
      printErr: (text) => {
        console.warn(text);
        if (notStored.length === 0) report(text);
      },
      instantiateWasm(imports, receive) {
        compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
            .catch((error) => report(`pick6 could not start: ${error}`));
        return {};
      },
      pick6Page: pageFor(thisRun, zone),
    }).catch((error) => report(`pick6 could not start: ${error}`));
  }

  // ---- Keys: keydown events while the screen has focus (or nothing has),
  // each one the program takes kept from the browser; text that comes
  // without them (dictation, an input method, an emoji picker, a paste).

  function screenFocused(target) {
    return target === input || target === document.body || target === document.documentElement ||
           screen.contains(target);
  }

  function hasSelection() {
    const selection = window.getSelection();
    return selection !== null && !selection.isCollapsed && selection.toString() !== '';
  }

  const kNotKeys = new Set(['Dead', 'Process', 'Unidentified', 'Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS',
                            'CapsLock', 'NumLock', 'ScrollLock', 'Fn', 'FnLock', 'Hyper', 'Super', 'Symbol',
                            'SymbolLock']);

  // Whether the program takes the keydown, rather than the browser or an
  // input method: not a modifier alone, a dead key or a composition; not
  // the system's own (Meta); not paste, not copy while text is selected,
  // not the browser's zoom.
  function takes(event) {
    if (event.isComposing || event.keyCode === 229 || kNotKeys.has(event.key) || event.metaKey) return false;
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    if (event.ctrlKey && !event.altKey) {
      if (key === 'v' || key === 'Insert') return false;
      if (key === 'c' && hasSelection()) return false;
      if (['+', '-', '=', '0'].includes(key)) return false;
    }
    if (event.shiftKey && !event.ctrlKey && !event.altKey && key === 'Insert') return false;
    return true;
  }

  function modifiersOf(event) {
    return (event.shiftKey ? kShift : 0) | (event.ctrlKey ? kCtrl : 0) | (event.altKey ? kAlt : 0) |
           (event.getModifierState && event.getModifierState('AltGraph') ? kAltGraph : 0) |
           (event.metaKey ? kMeta : 0);
  }

  document.addEventListener('keydown', (event) => {
    if (!screenFocused(event.target) || !takes(event)) return;
    event.preventDefault();
    allowSound();
    if (run.ended) {
      start();
      return;
    }
    typeKey(event.key, event.code, modifiersOf(event), event.timeStamp);
  });

  const kBreaks = new Set(['insertLineBreak', 'insertParagraph']);
  input.addEventListener('beforeinput', (event) => {
    // A composition's text comes whole at its end.
    if (event.isComposing || event.inputType === 'insertCompositionText') return;
    event.preventDefault();
    allowSound();
    if (kBreaks.has(event.inputType)) {
      typeText('\r');
    } else if (event.inputType === 'deleteContentBackward') {
      if (run.ended) start();
      else typeKey('Backspace', 'Backspace', 0, performance.now());
    } else if (event.inputType.startsWith('insert')) {
      typeText(event.data ?? (event.dataTransfer ? event.dataTransfer.getData('text/plain') : ''));
    }
  });
  input.addEventListener('paste', (event) => {
    event.preventDefault();
    typeText(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
  });
  input.addEventListener('compositionend', (event) => {
    typeText(event.data || input.value);
    input.value = '';
  });
  // What a browser put in regardless (a composition some keyboards make of
  // every word) is taken at its end, and nothing stays behind.
  input.addEventListener('input', (event) => {
    if (!event.isComposing) input.value = '';
  });

  // A tap or a click on the screen gives it the focus, which brings up a
  // phone's keyboard; a drag that selects text keeps its selection.
  function focusScreen() {
    input.focus({preventScroll: true});
  }
  screen.addEventListener('click', () => {
    if (!hasSelection()) focusScreen();
  });

  // ---- Offline: the service worker keeps the page's files once loaded.

  window.addEventListener('load', () => {
    if ('serviceWorker' in navigator && window.isSecureContext)
      navigator.serviceWorker.register('sw.js').catch((error) => console.warn(`pick6 works online only: ${error}`));
  });

  fit();
  start();
  showKeys(promptShown());
  // What was typed while the page loaded, before it listened for keys.
  typeText(input.value);
  input.value = '';
  focusScreen();
})();
