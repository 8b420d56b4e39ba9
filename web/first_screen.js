// What the page shows before the program runs, made from the program's own
// first screen (make web): runs the browser build under node to its first
// frame, the cells it hands the page, and writes
// - index.html: the page with that screen in its grid, so that the start
//   screen is there with the page's HTML and the program, once it runs,
//   draws it again over itself;
// - the icons: the part of that screen that holds text, each cell with a
//   glyph a light bar on the cell's background, as text looks from afar,
//   in PNGs of 192 and 512 pixels (the web app's) and 32 (the favicon).
//   node first_screen.js pick6.js pick6.wasm index.html SITE_DIR
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [programPath, wasmPath, pagePath, siteDir] = process.argv.slice(2);
const kColumns = 80;
const kRows = 25;
const kPalette = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

// The cells of the first frame (web/src/web_frame.h: every row drawn anew).
function cellsOf(words) {
  const cells = [];
  let at = 4;
  const count = words[3];
  for (let i = 0; i < count; ++i) {
    const row = words[at++];
    at++;  // drawn anew, as every row of a first frame is
    const items = words[at++];
    const line = [];
    for (let r = 0; r < items; ++r) {
      const attribute = words[at++];
      const length = words[at++];
      for (let c = 0; c < length; ++c) line.push({glyph: words[at++], attribute, cursor: (attribute & 0x100) !== 0});
    }
    cells[row] = line;
  }
  return cells;
}

function firstScreen() {
  const Pick6Program = require(path.resolve(programPath));
  const bytes = fs.readFileSync(wasmPath);
  return new Promise((resolve, reject) => {
    Pick6Program({
      arguments: [],
      print: () => {},
      printErr: (text) => reject(new Error(text)),
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(bytes, imports).then((result) => receive(result.instance, result.module), reject);
        return {};
      },
      pick6Page: {
        zone: 'UTC0',
        frame: (words) => resolve(cellsOf(words)),
        read: () => new Promise(() => {}),
        end: () => new Promise(() => {}),
        kept: () => {},
      },
    }).catch(reject);
  });
}

// The rectangle of rows and columns that holds every glyph, with a cell
// of room around it.
function textArea(cells) {
  let top = kRows;
  let bottom = -1;
  let left = kColumns;
  let right = -1;
  cells.forEach((line, row) => line.forEach((cell, column) => {
    if (cell.glyph === 0x20 && !cell.cursor) return;
    top = Math.min(top, row);
    bottom = Math.max(bottom, row);
    left = Math.min(left, column);
    right = Math.max(right, column);
  }));
  return {top: Math.max(0, top - 1), bottom: Math.min(kRows - 1, bottom + 1), left: Math.max(0, left - 1),
          right: Math.min(kColumns - 1, right + 1)};
}

// The icon at size x size, the small sizes drawn finer and averaged, so
// that they are smooth.
function draw(cells, size) {
  const factor = size <= 64 ? 4 : size <= 256 ? 2 : 1;
  const fine = size * factor;
  const area = textArea(cells);
  const columns = area.right - area.left + 1;
  const rowCount = area.bottom - area.top + 1;
  // Cells twice as tall as wide, as text mode's, the whole within the
  // middle four fifths of the icon.
  const cell = Math.min(fine * 0.8 / columns, fine * 0.8 / (rowCount * 2));
  const x0 = (fine - cell * columns) / 2;
  const y0 = (fine - cell * 2 * rowCount) / 2;
  const background = kPalette[(cells[area.top][area.left].attribute >> 4) & 7];
  const pixels = new Uint8Array(fine * fine * 3);
  const fill = (x1, y1, x2, y2, colour) => {
    for (let y = Math.max(0, Math.round(y1)); y < Math.min(fine, Math.round(y2)); ++y)
      for (let x = Math.max(0, Math.round(x1)); x < Math.min(fine, Math.round(x2)); ++x)
        for (let channel = 0; channel < 3; ++channel)
          pixels[(y * fine + x) * 3 + channel] = (colour >> (16 - 8 * channel)) & 0xff;
  };
  fill(0, 0, fine, fine, background);
  for (let row = area.top; row <= area.bottom; ++row) {
    for (let column = area.left; column <= area.right; ++column) {
      const {glyph, attribute, cursor} = cells[row][column];
      const x = x0 + (column - area.left) * cell;
      const y = y0 + (row - area.top) * cell * 2;
      fill(x, y, x + cell, y + cell * 2, kPalette[(attribute >> 4) & 7]);
      const ink = kPalette[attribute & 15];
      if (glyph !== 0x20) fill(x + cell * 0.1, y + cell * 0.5, x + cell * 0.9, y + cell * 1.6, ink);
      if (cursor) fill(x, y + cell * 1.75, x + cell, y + cell * 2, ink);
    }
  }
  const out = Buffer.alloc(size * (size * 3 + 1));
  for (let y = 0; y < size; ++y) {
    out[y * (size * 3 + 1)] = 0;  // no filter
    for (let x = 0; x < size; ++x)
      for (let channel = 0; channel < 3; ++channel) {
        let sum = 0;
        for (let dy = 0; dy < factor; ++dy)
          for (let dx = 0; dx < factor; ++dx)
            sum += pixels[((y * factor + dy) * fine + x * factor + dx) * 3 + channel];
        out[y * (size * 3 + 1) + 1 + x * 3 + channel] = Math.round(sum / (factor * factor));
      }
  }
  return png(size, out);
}

const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buffer) {
  let c = 0xffffffff;
  for (const byte of buffer) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// An 8-bit RGB PNG of the filtered scanlines.
function png(size, scanlines) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(scanlines, {level: 9})), chunk('IEND', Buffer.alloc(0)),
  ]);
}

// The grid's rows as grid.js draws them (classOf, span): one element a
// row, a span for each run of one attribute.
function gridHtml(cells) {
  const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  const classOf = (attribute) => `f${attribute & 15} b${(attribute >> 4) & 7}` + (attribute & 0x80 ? ' k' : '') +
      (attribute & 0x100 ? ' c' : '');
  return cells.map((line) => {
    let html = '';
    for (let column = 0; column < line.length;) {
      const {attribute} = line[column];
      let text = '';
      do text += String.fromCharCode(line[column++].glyph);
      while (column < line.length && line[column].attribute === attribute && !(attribute & 0x100));
      html += `<span class="${classOf(attribute)}">${escape(text)}</span>`;
    }
    return `<div class="row">${html}</div>`;
  }).join('');
}

firstScreen().then((cells) => {
  fs.mkdirSync(siteDir, {recursive: true});
  const page = fs.readFileSync(pagePath, 'utf8');
  const empty = '<div id="grid"></div>';
  if (!page.includes(empty)) throw new Error(`${pagePath} has no ${empty}`);
  fs.writeFileSync(path.join(siteDir, 'index.html'), page.replace(empty, `<div id="grid">${gridHtml(cells)}</div>`));
  for (const [name, size] of [['icon-192.png', 192], ['icon-512.png', 512], ['favicon.png', 32]])
    fs.writeFileSync(path.join(siteDir, name), draw(cells, size));
  process.exit(0);
}).catch((error) => {
  console.error(`first_screen.js: ${error.message || error}`);
  process.exit(1);
});
