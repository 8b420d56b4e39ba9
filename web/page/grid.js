// pick6's grid (page.js makes it): the program's 80 x 25 cells in the
// page's own rows, one element a row and a span for each run of one
// colour, scaled to the room it has; the bell; the prompt that waits, read
// from the rows' text; and the live region that says whole lines.
'use strict';

// The grid of the elements room (what the grid may fill), screen (the
// grid's box), grid (its rows) and spoken (the live region). Gives
// draw(words), which draws a frame, rings its bell and gives the rows
// that changed; offer(row, line), which writes the offer to start again
// over a row's first cells; fit(), allowSound(), prompt() and
// sayRows(changed).
function Pick6Grid({room, screen, grid, spoken}) {
  const kColumns = 80;
  const kRows = 25;
  // A run's attribute word (web/src/web_frame.h): the cursor's cell.
  const kCursorRun = 0x100;

  // ---- The rows, their runs, and each row's text for reading the prompt
  // and saying lines.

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
  function draw(words) {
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
    return changed;
  }

  // The offer in the page's own colours over the row's first cells, as a
  // terminal writes it; the rest of the row as the program left it, the
  // cursor on the cell after the offer.
  function offer(offerRow, line) {
    for (const cursor of grid.querySelectorAll('.c')) cursor.classList.remove('c');
    const cells = [];
    for (const run of runs[offerRow])
      for (const character of run.textContent) cells.push([character, run.className]);
    const spans = [span('p', line)];
    let column = line.length;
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

  // ---- The prompt that waits, read from the dialogue's own lines, for
  // the keys to tap and the phone's keyboard.

  function prompt() {
    if (texts[24].includes('Keep this pick?')) return 'keep';
    if (texts[24].includes('All Picks Made for This Screen')) return 'full';
    if (texts[7].includes('in the range of 1 to')) return 'range';
    if (texts[6].includes('Enter the Upper Number')) return 'upper';
    return 'other';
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

  return {draw, offer, fit, allowSound, prompt, sayRows};
}
