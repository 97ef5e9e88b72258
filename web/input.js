// The page's keys, mouse and touch, handed to the program: keys as the browser names them, the
// pointer as cells and buttons. The program says which keys it takes; the browser does nothing
// more with those (Tab, Space and the function keys stay in the quiz while the screen has focus).
'use strict';

// Keys that only modify others, and what a keyboard sends while composing a character.
const NOT_KEYS = new Set([
  'Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'NumLock', 'ScrollLock',
  'Fn', 'FnLock', 'Hyper', 'Super', 'Symbol', 'SymbolLock', 'Dead', 'Process', 'Unidentified',
]);

// The on-screen keys: what each sends and its label.
const SCREEN_KEYS = [
  ['1', '1'], ['2', '2'], ['3', '3'], ['4', '4'], ['5', '5'], ['s', 'S'], ['Escape', 'Esc'],
  [' ', 'Space'], ['Enter', 'Enter'], ['Tab', 'Tab'], ['c', 'C'], ['r', 'R'], ['e', 'E'],
];

class Input {
  // screen: the focusable element that holds the grid; grid: the canvas (for cell positions);
  // keys: the element the on-screen keys go in.
  constructor(screen, grid, keys) {
    this.screen = screen;
    this.grid = grid;
    this.program = null;  // {key(name, shift, ctrl, alt) -> bool, mouse(row, col, left, right)}
    this.last = {row: 0, col: 0, left: false, right: false};
    this.onKey = null;  // called with the event time of each key the program took (figures)

    screen.addEventListener('keydown', (e) => this.keydown(e));
    // With nothing in focus (after a click beside the screen) the keys are the screen's too.
    document.addEventListener('keydown', (e) => {
      if (e.target === document.body) this.keydown(e);
    });
    screen.addEventListener('pointerdown', (e) => this.pointer(e, true));
    screen.addEventListener('pointermove', (e) => this.pointer(e, false));
    screen.addEventListener('pointerup', (e) => this.pointer(e, false));
    screen.addEventListener('pointercancel', () => this.release());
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
    if (e.isComposing || NOT_KEYS.has(e.key)) return;
    // The browser's own shortcuts (find, copy, new tab, zoom...) stay the browser's: a character
    // typed with Ctrl or Command is not passed on.
    if (e.metaKey || (e.ctrlKey && [...e.key].length === 1)) return;
    if (this.send(e.key, e.shiftKey, e.ctrlKey, e.altKey, e.timeStamp)) e.preventDefault();
  }

  // The cell under a pointer event, 1-based and clamped to the grid.
  cellAt(e) {
    const box = this.grid.getBoundingClientRect();
    const clamp = (v, hi) => Math.min(hi, Math.max(1, v));
    return {
      row: clamp(Math.floor(((e.clientY - box.top) / box.height) * ROWS) + 1, ROWS),
      col: clamp(Math.floor(((e.clientX - box.left) / box.width) * COLS) + 1, COLS),
    };
  }

  // Press, motion with a button held, and release; a touch is the left button.
  pointer(e, down) {
    if (down) {
      this.screen.focus({preventScroll: true});
      this.screen.setPointerCapture?.(e.pointerId);
      e.preventDefault();
    }
    const {row, col} = this.cellAt(e);
    const left = (e.buttons & 1) !== 0;
    const right = (e.buttons & 2) !== 0;
    const l = this.last;
    if (!down && !l.left && !l.right && !left && !right) return;  // moving with no button held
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
