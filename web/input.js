// The page's keys, mouse and touch, handed to the program: keys as the browser names them, the
// pointer as cells and buttons. The program says which keys it takes; the browser does nothing
// more with those (Tab, Space and the function keys stay in the quiz while the screen has focus).
// A finger is less exact than a mouse: a touch one row beside a dialog button is on it, and a
// touch on an answer's rows while a question waits types the answer's digit.
import {COLS, ROWS, QUESTION_PROMPT} from './screen.js';

// Keys that only modify others, and what a keyboard sends while composing a character.
const NOT_KEYS = new Set([
  'Shift',
  'Control',
  'Alt',
  'AltGraph',
  'Meta',
  'OS',
  'CapsLock',
  'NumLock',
  'ScrollLock',
  'Fn',
  'FnLock',
  'Hyper',
  'Super',
  'Symbol',
  'SymbolLock',
  'Dead',
  'Process',
  'Unidentified',
]);

// The on-screen keys: what each sends and its label.
const SCREEN_KEYS = [
  ['1', '1'],
  ['2', '2'],
  ['3', '3'],
  ['4', '4'],
  ['5', '5'],
  ['s', 'S'],
  ['Escape', 'Esc'],
  [' ', 'Space'],
  ['Enter', 'Enter'],
  ['Tab', 'Tab'],
  ['c', 'C'],
  ['r', 'R'],
  ['e', 'E'],
];

// The dialog buttons on a row of text, as [first, last] columns (1-based): "< caption >", the
// caption free of "<" and ">" and at most 30 characters.
function buttonsOn(text) {
  const spans = [];
  for (const m of text.matchAll(/< [^<>]{0,30} >/g)) spans.push([m.index + 1, m.index + m[0].length]);
  return spans;
}

// Where a touch at (row, col) counts, y its height in its cell (0 top, 1 bottom), rows the
// screen's 25 rows: {key} for an answer's digit, else the cell, moved onto the button of the
// row above or below when the touch is beside one and on none.
function touchTarget(rows, row, col, y) {
  // Answer k is shown on row 7 + 3 (k - 1) (screen.js reads it from there), its rows the next two.
  if (rows[22].startsWith(QUESTION_PROMPT, 24) && row >= 7 && row <= 21) {
    return {key: String(Math.floor((row - 7) / 3) + 1)};
  }
  const onButton = (r) =>
    r >= 1 && r <= rows.length && buttonsOn(rows[r - 1]).some(([first, last]) => first <= col && col <= last);
  if (onButton(row)) return {row, col};
  const near = y < 0.5 ? [row - 1, row + 1] : [row + 1, row - 1];
  return {row: near.find(onButton) ?? row, col};
}

// The key of a keyboard event. Option with a letter or digit on a Mac types another character
// (Option+A "å") or starts one (Option+E): the key is then the one the physical key is named for.
function physicalKey(e) {
  if (!e.altKey || e.ctrlKey || e.metaKey || /^[A-Za-z0-9]$/.test(e.key)) return e.key;
  const m = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(e.code || '');
  if (!m) return e.key;
  return m[2] ?? (e.shiftKey ? m[1] : m[1].toLowerCase());
}

export class Input {
  // screen: the focusable element that holds the grid; grid: the canvas (for cell positions);
  // keys: the element the on-screen keys go in; rows() the screen's 25 rows of text.
  constructor(screen, grid, keys, rows) {
    this.screen = screen;
    this.grid = grid;
    this.rows = rows;
    this.typedBy = null; // the touch that typed an answer's digit, until it is lifted
    this.program = null; // {key(name, shift, ctrl, alt) -> bool, mouse(row, col, left, right)}
    this.last = {row: 0, col: 0, left: false, right: false};
    this.onKey = null; // called with the event time of each key the program took (figures)

    screen.addEventListener('keydown', (e) => this.keydown(e));
    // With nothing in focus (after a click beside the screen) the keys are the screen's too.
    document.addEventListener('keydown', (e) => {
      if (e.target === document.body) this.keydown(e);
    });
    screen.addEventListener('pointerdown', (e) => this.pointer(e, true));
    screen.addEventListener('pointermove', (e) => this.pointer(e, false));
    screen.addEventListener('pointerup', (e) => this.pointer(e, false));
    screen.addEventListener('pointercancel', (e) => {
      if (e.pointerId === this.typedBy) this.typedBy = null;
      this.release();
    });
    screen.addEventListener('contextmenu', (e) => e.preventDefault());

    for (const [key, label] of SCREEN_KEYS) {
      const button = document.createElement('button');
      button.type = 'button';
      button.tabIndex = -1;
      button.textContent = label;
      button.dataset.key = key;
      // Pressing an on-screen key leaves the focus on the screen.
      button.addEventListener('pointerdown', (e) => e.preventDefault());
      button.addEventListener('click', () => {
        this.send(key, false, false, false, performance.now());
        screen.focus({preventScroll: true});
      });
      keys.append(button);
    }
  }

  // The program now running, or null.
  attach(program) {
    this.program = program;
    this.last = {row: 0, col: 0, left: false, right: false};
  }

  send(key, shift, ctrl, alt, time) {
    if (!this.program) return false;
    const taken = this.program.key(key, shift, ctrl, alt);
    if (taken && this.onKey) this.onKey(time);
    return taken;
  }

  keydown(e) {
    const key = physicalKey(e);
    if (e.isComposing || NOT_KEYS.has(key)) return;
    // The browser's own shortcuts (find, copy, new tab, zoom...) stay the browser's: a character
    // typed with Ctrl or Command is not passed on.
    if (e.metaKey || (e.ctrlKey && [...key].length === 1)) return;
    if (this.send(key, e.shiftKey, e.ctrlKey, e.altKey, e.timeStamp)) e.preventDefault();
  }

  // The cell under a pointer event, 1-based and clamped to the grid, and how far down in it.
  cellAt(e) {
    const box = this.grid.getBoundingClientRect();
    const clamp = (v, hi) => Math.min(hi, Math.max(1, v));
    const y = ((e.clientY - box.top) / box.height) * ROWS;
    return {
      row: clamp(Math.floor(y) + 1, ROWS),
      col: clamp(Math.floor(((e.clientX - box.left) / box.width) * COLS) + 1, COLS),
      y: y - Math.floor(y),
    };
  }

  // Press, motion with a button held, and release; a touch is the left button.
  pointer(e, down) {
    if (e.target.closest?.('button')) return; // the restart button over the ended screen
    if (e.pointerId === this.typedBy) {
      if (e.type === 'pointerup') this.typedBy = null;
      return;
    }
    if (down) {
      this.screen.focus({preventScroll: true});
      this.screen.setPointerCapture?.(e.pointerId);
      e.preventDefault();
    }
    let {row, col, y} = this.cellAt(e);
    if (e.pointerType === 'touch') {
      const target = touchTarget(this.rows(), row, col, y);
      if (target.key && down) {
        if (this.send(target.key, false, false, false, e.timeStamp)) this.typedBy = e.pointerId;
        return;
      }
      if (!target.key) ({row, col} = target);
    }
    const left = (e.buttons & 1) !== 0;
    const right = (e.buttons & 2) !== 0;
    const l = this.last;
    if (!down && !l.left && !l.right && !left && !right) return; // moving with no button held
    if (l.row === row && l.col === col && l.left === left && l.right === right) return;
    this.last = {row, col, left, right};
    if (this.program) this.program.mouse(row, col, left, right);
  }

  release() {
    const l = this.last;
    if (!l.left && !l.right) return;
    this.last = {...l, left: false, right: false};
    if (this.program) this.program.mouse(l.row, l.col, false, false);
  }
}
