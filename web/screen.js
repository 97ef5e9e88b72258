// The 80 x 25 screen in the page: the cells painted on a canvas in whole device pixels, and the
// same 25 rows kept as text (for screen readers, find-in-page and tests), with the rows that
// change read out through a polite live region.
import {CP437} from './cp437.js';

export const COLS = 80;
export const ROWS = 25;
// The 16 colours of the PC text display (foreground 0-15, background 0-7).
export const PC_COLOURS = [
  '#000000',
  '#0000aa',
  '#00aa00',
  '#00aaaa',
  '#aa0000',
  '#aa00aa',
  '#aa5500',
  '#aaaaaa',
  '#555555',
  '#5555ff',
  '#55ff55',
  '#55ffff',
  '#ff5555',
  '#ff55ff',
  '#ffff55',
  '#ffffff',
];
// Blinking text is shown and hidden in turn, about as fast as on a VGA card.
const BLINK_MS = 460;
// The PC's cell is 9 x 16 dots; a scaled cell keeps that shape as nearly as whole pixels allow.
const CELL_ASPECT = 9 / 16;
const MIN_CELL_HEIGHT = 6;
const FONT = '"DejaVu Sans Mono", "Cascadia Mono", Consolas, Menlo, "Liberation Mono", monospace';

// Box-drawing codes 179-218 as their four arms (up, right, down, left): 0 none, 1 single, 2 double.
const BOX_ARMS = (() => {
  const arms = new Map();
  const add = (code, up, right, down, left) => arms.set(code, [up, right, down, left]);
  add(179, 1, 0, 1, 0);
  add(180, 1, 0, 1, 1);
  add(181, 1, 0, 1, 2);
  add(182, 2, 0, 2, 1);
  add(183, 0, 0, 2, 1);
  add(184, 0, 0, 1, 2);
  add(185, 2, 0, 2, 2);
  add(186, 2, 0, 2, 0);
  add(187, 0, 0, 2, 2);
  add(188, 2, 0, 0, 2);
  add(189, 2, 0, 0, 1);
  add(190, 1, 0, 0, 2);
  add(191, 0, 0, 1, 1);
  add(192, 1, 1, 0, 0);
  add(193, 1, 1, 0, 1);
  add(194, 0, 1, 1, 1);
  add(195, 1, 1, 1, 0);
  add(196, 0, 1, 0, 1);
  add(197, 1, 1, 1, 1);
  add(198, 1, 2, 1, 0);
  add(199, 2, 1, 2, 0);
  add(200, 2, 2, 0, 0);
  add(201, 0, 2, 2, 0);
  add(202, 2, 2, 0, 2);
  add(203, 0, 2, 2, 2);
  add(204, 2, 2, 2, 0);
  add(205, 0, 2, 0, 2);
  add(206, 2, 2, 2, 2);
  add(207, 1, 2, 0, 2);
  add(208, 2, 1, 0, 1);
  add(209, 0, 2, 1, 2);
  add(210, 0, 1, 2, 1);
  add(211, 2, 1, 0, 0);
  add(212, 1, 2, 0, 0);
  add(213, 0, 2, 1, 0);
  add(214, 0, 1, 2, 0);
  add(215, 2, 1, 2, 1);
  add(216, 1, 2, 1, 2);
  add(217, 1, 0, 0, 1);
  add(218, 0, 1, 1, 0);
  return arms;
})();

// The text of one row: CP437 bytes as their Unicode characters.
function rowText(cells, row) {
  let text = '';
  for (let col = 0; col < COLS; ++col) text += String.fromCodePoint(CP437[cells[(row * COLS + col) * 2]]);
  return text;
}

// A row's text with its digits made alike: a change that leaves this the same is a clock tick,
// which the live region does not read out every second.
function withoutDigits(text) {
  return text.replace(/[0-9]/g, '0');
}

// A line as it is heard: without the frames, shades and blocks drawn around text.
function spokenLine(text) {
  return text
    .replace(/[\u2500-\u25a0]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
}

// What of a row's change is heard: not its frames and blocks, nor a change of digits alone.
function heardAs(text) {
  return spokenLine(withoutDigits(text));
}

export const QUESTION_PROMPT = 'Which is the Correct Answer ?';
// The rows of answer k (1-5) of a question: its own, the one it may run on to, and the gap.
const answerRows = (k) => [7 + 3 * (k - 1), 8 + 3 * (k - 1)];

// What the live region reads of the screen (rows: the 25 rows; changed: the 0-based rows that
// changed): the question screen and the verdict read whole and in order, any other screen its
// changed rows.
function spokenScreen(rows, changed) {
  const at = (row, col = 1) => spokenLine(rows[row - 1].slice(col - 1));
  const span = (row, from, to) => spokenLine(rows[row - 1].slice(from - 1, to));
  const joined = (...rs) =>
    rs
      .map((r) => at(r))
      .filter((t) => t)
      .join(' ');
  const answers = () => [1, 2, 3, 4, 5].map((k) => `${k}: ${joined(...answerRows(k))}`);
  const asked = rows[22].startsWith(QUESTION_PROMPT, 24);
  const judged = rows[2].startsWith('SCORE:', 41);
  if (asked && changed.some((row) => row < 22)) {
    return [at(1), joined(3, 4, 5, 6), ...answers(), at(23)].filter((t) => t);
  }
  if (judged && changed.includes(2)) {
    // The verdict lies over the first answer's row, from column 42 on; the marked answer starts
    // with "*".
    const marked = [1, 2, 3, 4, 5].find((k) => rows[answerRows(k)[0] - 1].startsWith('*'));
    const right = marked && span(answerRows(marked)[0], 2, 41);
    return [
      at(7, 42),
      at(3, 42),
      marked ? `The correct answer is ${marked}: ${right}` : '',
      joined(21, 22),
      joined(23, 24),
    ].filter((t) => t);
  }
  return changed.map((row) => spokenLine(rows[row])).filter((t) => t);
}

export class Screen {
  // canvas: where the cells are painted; rows: the element that holds the rows as text;
  // live: the polite live region.
  constructor(canvas, rows, live) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d', {alpha: false});
    this.live = live;
    this.cells = new Uint8Array(COLS * ROWS * 2);
    this.dirty = new Uint8Array(COLS * ROWS).fill(1);
    this.cursor = {row: 1, col: 1, visible: false};
    this.blinkOn = true;
    this.blinkTimer = 0;
    this.frame = 0;
    this.liveTimer = 0;
    this.announced = [];
    this.pendingLive = new Set();
    this.rowNodes = [];
    this.onPainted = null; // called after each painted frame (figures and tests)
    rows.replaceChildren();
    for (let row = 0; row < ROWS; ++row) {
      const line = document.createElement('div');
      line.className = 'row';
      line.textContent = ' '.repeat(COLS);
      rows.append(line);
      this.rowNodes.push(line);
      this.announced.push(' '.repeat(COLS));
    }
    this.rows = rows;
    this.cellW = 9;
    this.cellH = 16;
    this.fit();
  }

  // Sizes the grid to the largest whole cells that fit in width x height CSS pixels.
  fit(width = window.innerWidth, height = window.innerHeight) {
    const dpr = window.devicePixelRatio || 1;
    let h = Math.max(MIN_CELL_HEIGHT, Math.floor((height * dpr) / ROWS));
    while (h > MIN_CELL_HEIGHT && Math.round(h * CELL_ASPECT) * COLS > width * dpr) --h;
    const w = Math.max(3, Math.round(h * CELL_ASPECT));
    if (w === this.cellW && h === this.cellH && this.canvas.width === w * COLS) return;
    this.cellW = w;
    this.cellH = h;
    this.canvas.width = w * COLS;
    this.canvas.height = h * ROWS;
    const cssW = (w * COLS) / dpr;
    const cssH = (h * ROWS) / dpr;
    this.canvas.style.width = `${cssW}px`;
    this.canvas.style.height = `${cssH}px`;
    // The text rows lie over the painted ones, so that find-in-page marks the right place.
    this.ctx.font = `100px ${FONT}`;
    const advance = this.ctx.measureText('M').width || 60;
    this.rows.style.width = `${cssW}px`;
    this.rows.style.fontSize = `${((cssW / COLS) * 100) / advance}px`;
    this.rows.style.lineHeight = `${cssH / ROWS}px`;
    this.fontPx = Math.min(h * 0.9, (w * 100) / advance);
    this.resetGlyphs();
    this.dirty.fill(1);
    this.schedule();
  }

  // Takes the program's grid (4000 bytes, valid only during the call) and its cursor.
  present(cells, cursorRow, cursorCol, cursorVisible) {
    const changedRows = new Set();
    for (let i = 0; i < COLS * ROWS; ++i) {
      const at = i * 2;
      if (cells[at] !== this.cells[at] || cells[at + 1] !== this.cells[at + 1]) {
        this.cells[at] = cells[at];
        this.cells[at + 1] = cells[at + 1];
        this.dirty[i] = 1;
        changedRows.add(Math.floor(i / COLS));
      }
    }
    const old = this.cursor;
    const cursor = {row: cursorRow, col: cursorCol, visible: !!cursorVisible};
    if (old.row !== cursor.row || old.col !== cursor.col || old.visible !== cursor.visible) {
      this.markCell(old.row, old.col);
      this.markCell(cursor.row, cursor.col);
      this.cursor = cursor;
    }
    // Only a change a listener would hear waits to be read: not colours, frames, blocks or the
    // clock's digits (the end screen's border changes many times a second).
    let heard = false;
    for (const row of changedRows) {
      const text = rowText(this.cells, row);
      const before = this.rowNodes[row].textContent;
      this.rowNodes[row].textContent = text;
      if (heardAs(text) !== heardAs(before)) {
        this.pendingLive.add(row);
        heard = true;
      }
    }
    if (heard) this.scheduleLive();
    this.updateBlink();
    this.schedule();
  }

  // The 25 rows as they stand.
  text() {
    return this.rowNodes.map((node) => node.textContent);
  }

  // Back to a blank black screen (a new program instance).
  clear() {
    this.present(new Uint8Array(COLS * ROWS * 2), 1, 1, false);
    this.announced.fill(' '.repeat(COLS));
    this.pendingLive.clear();
    this.live.textContent = '';
  }

  markCell(row, col) {
    if (row >= 1 && row <= ROWS && col >= 1 && col <= COLS) this.dirty[(row - 1) * COLS + col - 1] = 1;
  }

  schedule() {
    if (!this.frame) this.frame = requestAnimationFrame(() => this.paint());
  }

  // A blink timer runs only while some cell blinks.
  updateBlink() {
    let blinking = false;
    for (let i = 1; i < this.cells.length; i += 2) {
      if (this.cells[i] & 0x80) {
        blinking = true;
        break;
      }
    }
    if (blinking && !this.blinkTimer) {
      this.blinkTimer = setInterval(() => {
        this.blinkOn = !this.blinkOn;
        for (let i = 0; i < COLS * ROWS; ++i) if (this.cells[i * 2 + 1] & 0x80) this.dirty[i] = 1;
        this.schedule();
      }, BLINK_MS);
    } else if (!blinking && this.blinkTimer) {
      clearInterval(this.blinkTimer);
      this.blinkTimer = 0;
      this.blinkOn = true;
    }
  }

  scheduleLive() {
    clearTimeout(this.liveTimer);
    this.liveTimer = setTimeout(() => this.announce(), 300);
  }

  // Reads out the rows that changed since they were last read, leaving out blank rows, the
  // frames and blocks drawn around text, and clock ticks. A question is read whole, its answers
  // with the digits that choose them; after the answer, the verdict and the score come first.
  announce() {
    const changed = [...this.pendingLive]
      .sort((a, b) => a - b)
      .filter((row) => heardAs(this.rowNodes[row].textContent) !== heardAs(this.announced[row]));
    this.pendingLive.clear();
    const rows = this.text();
    for (const row of changed) this.announced[row] = rows[row];
    if (!changed.length) return;
    const lines = spokenScreen(rows, changed);
    if (lines.length) this.live.textContent = lines.join('\n');
  }

  paint() {
    this.frame = 0;
    const ctx = this.ctx;
    const {cellW: w, cellH: h} = this;
    // The glyphs this frame needs go into the sheet first: a sheet changed between two copies
    // from it would be copied whole by the browser each time.
    for (let i = 0; i < COLS * ROWS; ++i) {
      if (this.dirty[i]) this.glyph(this.cells[i * 2], this.cells[i * 2 + 1] & 15);
    }
    for (let i = 0; i < COLS * ROWS; ++i) {
      if (!this.dirty[i]) continue;
      this.dirty[i] = 0;
      const row = Math.floor(i / COLS);
      const col = i % COLS;
      this.paintCell(
        ctx,
        col * w,
        row * h,
        this.cells[i * 2],
        this.cells[i * 2 + 1],
        this.cursor.visible && this.cursor.row === row + 1 && this.cursor.col === col + 1,
      );
    }
    if (this.onPainted) this.onPainted();
  }

  // Each glyph in each of the 16 colours is drawn once, into a sheet of cells (a row per
  // colour, a column per code), and copied from there: much faster than drawing text per cell.
  resetGlyphs() {
    const {cellW: w, cellH: h} = this;
    this.sheet = document.createElement('canvas');
    this.sheet.width = w * 256;
    this.sheet.height = h * 16;
    this.sheetCtx = this.sheet.getContext('2d');
    this.sheetCtx.textBaseline = 'middle';
    this.sheetCtx.textAlign = 'center';
    this.sheetCtx.font = `${this.fontPx}px ${FONT}`;
    this.inSheet = new Uint8Array(256 * 16);
  }

  glyph(code, colour) {
    const {cellW: w, cellH: h} = this;
    const x = code * w;
    const y = colour * h;
    if (!this.inSheet[colour * 256 + code]) {
      this.inSheet[colour * 256 + code] = 1;
      const ctx = this.sheetCtx;
      ctx.fillStyle = PC_COLOURS[colour];
      if (!drawShape(ctx, x, y, w, h, code)) {
        ctx.save();
        ctx.beginPath();
        ctx.rect(x, y, w, h);
        ctx.clip();
        ctx.fillText(String.fromCodePoint(CP437[code]), x + w / 2, y + h / 2 + h * 0.04);
        ctx.restore();
      }
    }
    return [x, y];
  }

  paintCell(ctx, x, y, code, attr, withCursor) {
    const {cellW: w, cellH: h} = this;
    ctx.fillStyle = PC_COLOURS[(attr >> 4) & 7];
    ctx.fillRect(x, y, w, h);
    const hidden = attr & 0x80 && !this.blinkOn;
    if (!hidden && code !== 0 && code !== 32 && code !== 255) {
      const [sx, sy] = this.glyph(code, attr & 15);
      ctx.drawImage(this.sheet, sx, sy, w, h, x, y, w, h);
    }
    if (withCursor) {
      ctx.fillStyle = PC_COLOURS[attr & 15];
      ctx.fillRect(x, y + h - Math.max(2, Math.round(h / 8)), w, Math.max(2, Math.round(h / 8)));
    }
  }
}

// Draws the shapes that must join their neighbours (frames, shades, blocks) from rectangles in
// the current fill colour; false for a code that is left to the font.
function drawShape(ctx, x, y, w, h, code) {
  if (code >= 176 && code <= 178) {
    // Light, medium and dark shade: a quarter, half or three quarters of the dots.
    const dot = Math.max(1, Math.round(h / 16));
    for (let dy = 0; dy < h; dy += dot) {
      for (let dx = 0; dx < w; dx += dot) {
        const a = (dx / dot) & 1;
        const b = (dy / dot) & 1;
        const on = code === 176 ? a && b : code === 177 ? a ^ b : !(a && b);
        if (on) ctx.fillRect(x + dx, y + dy, dot, dot);
      }
    }
    return true;
  }
  switch (code) {
    case 219:
      ctx.fillRect(x, y, w, h);
      return true; // full block
    case 220:
      ctx.fillRect(x, y + Math.floor(h / 2), w, h - Math.floor(h / 2));
      return true; // lower half
    case 221:
      ctx.fillRect(x, y, Math.ceil(w / 2), h);
      return true; // left half
    case 222:
      ctx.fillRect(x + Math.floor(w / 2), y, w - Math.floor(w / 2), h);
      return true; // right half
    case 223:
      ctx.fillRect(x, y, w, Math.floor(h / 2));
      return true; // upper half
    case 254: {
      // small square
      const s = Math.round(w * 0.6);
      ctx.fillRect(x + Math.floor((w - s) / 2), y + Math.floor((h - s) / 2), s, s);
      return true;
    }
  }
  const arms = BOX_ARMS.get(code);
  if (!arms) return false;
  drawBox(ctx, x, y, w, h, arms);
  return true;
}

// A box-drawing cell from its arms. Single lines run through the middle; double lines are two
// lines a gap apart, cut where they meet another double line so that corners and tees stay open.
function drawBox(ctx, x, y, w, h, [up, right, down, left]) {
  const t = Math.max(1, Math.round(h / 16)); // line thickness
  const g = Math.max(t + 1, Math.round(h / 8)); // half the distance between double lines
  const cx = x + Math.floor((w - t) / 2);
  const cy = y + Math.floor((h - t) / 2);
  const hline = (x0, x1, yy) => {
    if (x1 > x0) ctx.fillRect(x0, yy, x1 - x0, t);
  };
  const vline = (y0, y1, xx) => {
    if (y1 > y0) ctx.fillRect(xx, y0, t, y1 - y0);
  };
  const horizontalDouble = left === 2 || right === 2;
  const verticalDouble = up === 2 || down === 2;

  // How far a line of an arm reaches past the centre, seen from the arm's side: offset is where
  // the line lies across the arm (-1 or +1 side), across the arms on that side and the other.
  const reach = (thisSide, otherSide, opposite) => {
    if (thisSide === 2) return -g; // stops at the near line of the crossing double arm
    if (thisSide === 1) return 0; // meets the single line in the middle
    if (opposite) return 0; // runs on straight
    if (otherSide === 2) return g; // a corner: out to the far line
    return 0;
  };
  // Single arm: from the edge to the middle, or to the near or far line of a double crossing.
  const singleReach = (opposite, sideA, sideB) => {
    if (opposite) return 0;
    if (sideA === 2 && sideB === 2) return -g;
    if (sideA === 2 || sideB === 2) return g;
    return 0;
  };

  // Horizontal arms.
  for (const [arm, dir] of [
    [left, -1],
    [right, 1],
  ]) {
    if (!arm) continue;
    const opposite = dir < 0 ? right : left;
    if (arm === 1) {
      const r = verticalDouble ? singleReach(opposite, up, down) : 0;
      if (dir < 0) hline(x, cx + t + r, cy);
      else hline(cx - r, x + w, cy);
    } else {
      for (const [side, yy] of [
        [-1, cy - g],
        [1, cy + g],
      ]) {
        const thisSide = side < 0 ? up : down;
        const otherSide = side < 0 ? down : up;
        const r = reach(thisSide, otherSide, opposite);
        if (dir < 0) hline(x, cx + t + r, yy);
        else hline(cx - r, x + w, yy);
      }
    }
  }
  // Vertical arms.
  for (const [arm, dir] of [
    [up, -1],
    [down, 1],
  ]) {
    if (!arm) continue;
    const opposite = dir < 0 ? down : up;
    if (arm === 1) {
      const r = horizontalDouble ? singleReach(opposite, left, right) : 0;
      if (dir < 0) vline(y, cy + t + r, cx);
      else vline(cy - r, y + h, cx);
    } else {
      for (const [side, xx] of [
        [-1, cx - g],
        [1, cx + g],
      ]) {
        const thisSide = side < 0 ? left : right;
        const otherSide = side < 0 ? right : left;
        const r = reach(thisSide, otherSide, opposite);
        if (dir < 0) vline(y, cy + t + r, xx);
        else vline(cy - r, y + h, xx);
      }
    }
  }
}
