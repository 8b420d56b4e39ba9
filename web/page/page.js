// pick6's page: the program's grid (grid.js) and keys (keys.js) wired to
// a fresh instance of the program for each run; the kept rows, which the
// program keeps in local storage, as a download, with what the storage
// refused kept here; a service worker for offline use.
'use strict';

(() => {
  // The storage entry of the kept rows, which the program is given as its
  // --save file, and the name of their download.
  const kKeptRows = 'pick6-kept-rows.txt';
  const kRestartLine = 'Press any key to start pick6 again.';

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
  if (typeof Pick6Grid !== 'function' || typeof Pick6Keys !== 'function') {
    need('pick6 needs its page\'s scripts, grid.js and keys.js, which did not load: try loading the page again.');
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

  // ---- The grid: its rows drawn frame by frame, the prompt that waits,
  // the lines said (grid.js).

  const cells = Pick6Grid({room, screen, grid, spoken});
  const {fit, allowSound, sayRows} = cells;

  function drawFrame(words) {
    frameDrawn(cells.draw(words));
  }

  // The prompt for the keys to tap and the phone's keyboard.
  function promptShown() {
    return run.ended ? 'ended' : cells.prompt();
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
    runAfterFrame();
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
  // The append waits for the frame that answers the key to be in the DOM
  // (afterFrame): it runs then, in the same task, or in a task of its own
  // where no frame comes first, and at the latest as the page is hidden.

  let dueAfterFrame = [];

  function runAfterFrame() {
    const due = dueAfterFrame;
    dueAfterFrame = [];
    for (const task of due) task();
  }

  function afterFrame(task) {
    dueAfterFrame.push(task);
    setTimeout(runAfterFrame, 0);
  }

  window.addEventListener('pagehide', runAfterFrame);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') runAfterFrame();
  });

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
      afterFrame,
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
        cells.offer(offerRow, kRestartLine);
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

  // ---- Keys (keys.js): each goes to the program, or starts a run where
  // the last has ended.

  function press(key, code, modifiers, at) {
    if (run.ended) start();
    else typeKey(key, code, modifiers, at);
  }
  const {showKeys, focusScreen} = Pick6Keys({screen, input, keysBar, allowSound, press, type: typeText});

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
