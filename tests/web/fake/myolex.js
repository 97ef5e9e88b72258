// A stand-in for the program's module, for testing the page on its own: it follows the page's
// contract (bank in /work/Anatomy.dat, myolexPresent, myolexKey, myolexMouse, myolexEnded)
// and shows on its grid what it was given. Asked only to check a bank (Module.myolexCheckBank),
// it refuses one whose bytes hold "OTHER" as the program refuses a database of another kind.
'use strict';
/* exported createMyolex */
function createMyolex(Module) {
  const files = new Map();
  let cwd = '/';
  Module.FS = {
    mkdir() {},
    chdir(dir) {
      cwd = dir;
    },
    writeFile(path, bytes) {
      files.set(path, bytes);
    },
    readFile(path) {
      return files.get(path);
    },
  };
  const cells = new Uint8Array(4000);
  const put = (row, col, text, attr) => {
    for (let i = 0; i < text.length && col + i <= 80; ++i) {
      const at = ((row - 1) * 80 + col - 1 + i) * 2;
      cells[at] = text.charCodeAt(i) & 0xff;
      cells[at + 1] = attr;
    }
  };
  const present = () => Module.myolexPresent(cells, 1, 1, false);
  let ended = false;
  const taken = (key) =>
    key.length === 1 ||
    /^(Enter|Escape|Tab|Backspace|Insert|Delete|Home|End|PageUp|PageDown|Arrow\w+|F([1-9]|1[0-2]))$/.test(
      key,
    );
  Module.myolexKey = (key, shift, ctrl, alt) => {
    if (ended || !taken(key)) return 0;
    put(10, 1, `key ${key === ' ' ? 'Space' : key} ${+shift}${+ctrl}${+alt}`.padEnd(40), 0x1f);
    present();
    if (key === 'e') {
      ended = true;
      Module.myolexEnded(0, '');
    } else if (key === 'x') {
      ended = true;
      Module.myolexEnded(1, 'Anatomy.dat: file is not a database');
    }
    return 1;
  };
  Module.myolexMouse = (row, col, left, right) => {
    if (ended) return;
    put(11, 1, `mouse ${row} ${col} ${+left}${+right}`.padEnd(40), 0x1f);
    present();
  };
  Module.abort = (what) => {
    ended = true;
    throw new Error(`Aborted(${what})`);
  };
  return new Promise((resolve) =>
    setTimeout(() => {
      for (const f of Module.preRun) f(Module);
      Module.calledRun = true;
      const bank = files.get('/work/Anatomy.dat');
      if (Module.myolexCheckBank) {
        const other = new TextDecoder('latin1').decode(bank).includes('OTHER');
        Module.myolexEnded(other ? 1 : 0, other ? 'Anatomy.dat: the table "AnatDat" is missing' : '');
        resolve(Module);
        return;
      }
      for (let i = 0; i < 4000; i += 2) {
        cells[i] = 32;
        cells[i + 1] = 0x17;
      }
      put(1, 1, `FAKE cwd ${cwd} bank ${bank.length} bytes`, 0x1e);
      // A double frame with a shadow, a shade and a blinking word: shapes that must join.
      put(3, 10, '\xc9' + '\xcd'.repeat(20) + '\xbb', 0x1f);
      put(4, 10, '\xba' + ' '.repeat(20) + '\xba\xb0', 0x1f);
      put(5, 10, '\xc8' + '\xcd'.repeat(20) + '\xbc\xb1', 0x1f);
      put(6, 11, '\xdb'.repeat(21) + '\xb2', 0x08);
      put(4, 12, 'Blink', 0x9e);
      present();
      resolve(Module);
    }, 10),
  );
}
