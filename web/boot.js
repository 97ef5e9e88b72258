// Starts the quiz in the page: picks the question bank (the bundled one, one named by ?bank= on
// this site, or a file chosen or dropped here, a CSV turned into a bank first), starts the
// program on it, and offers to start again when it ends. Text from a bank or a file only ever
// reaches the page as text.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const screen = new Screen($('grid'), $('rows'), $('live'));
  const input = new Input($('screen'), $('grid'), $('keys'));
  const status = $('status');
  const faults = $('faults');
  const restart = $('restart');
  // Figures and tests read these: the first painted frame, and for each key the program took
  // when it came, when the program showed its answer and when that was painted (the last 500).
  const stats = {firstFrame: 0, presents: 0, keys: [], instance: 0};
  window.myolexPage = {screen, input, stats, rows: () => screen.text(), module: () => running?.module};
  input.onKey = (at) => {
    stats.keys.push({at, present: 0, painted: 0});
    if (stats.keys.length > 500) stats.keys.shift();
  };
  const lastKey = () => stats.keys[stats.keys.length - 1];
  screen.onPainted = () => {
    const now = performance.now();
    if (!stats.firstFrame && stats.presents) stats.firstFrame = now;
    const key = lastKey();
    if (key && key.present && !key.painted) key.painted = now;
  };

  let running = null;  // the module now running and its bank
  let bank = null;  // {bytes, name} of the bank the program runs on

  function say(text) {
    status.textContent = text;
  }

  // The program on a bank; a new bank starts a new instance and drops the old one.
  function start(bytes, name) {
    stop();
    bank = {bytes, name};
    restart.hidden = true;
    say(name === 'Anatomy.dat' ? '' : `Question bank: ${name}`);
    screen.clear();
    const instance = ++stats.instance;
    const live = () => running && running.instance === instance;
    const module = {
      preRun: [() => {
        module.FS.mkdir('/work');
        module.FS.writeFile('/work/Anatomy.dat', bytes);
        module.FS.chdir('/work');
      }],
      myolexPresent(cells, row, col, visible) {
        if (!live()) return;
        ++stats.presents;
        const key = lastKey();
        if (key && !key.present) key.present = performance.now();
        screen.present(cells, row, col, visible);
      },
      myolexEnded(code, message) {
        if (!live()) return;
        ended(code, message);
      },
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      onAbort: (what) => {
        if (live()) ended(1, `the program stopped (${what})`);
      },
    };
    running = {instance, module};
    input.attach({
      // The module's own entry points, which may be called while the program waits.
      key: (k, shift, ctrl, alt) => live() && module.calledRun && module.myolexKey(k, shift, ctrl, alt) === 1,
      mouse: (row, col, left, right) => {
        if (live() && module.calledRun) module.myolexMouse(row, col, left, right);
      },
    });
    createMyolex(module).catch((e) => { if (live()) ended(1, String(e)); });
    $('screen').focus({preventScroll: true});
  }

  function stop() {
    if (!running) return;
    const old = running.module;
    running = null;
    input.attach(null);
    // Aborting ends its pending waits: the old instance never wakes again.
    try {
      if (old.abort) old.abort('replaced');
    } catch (e) {
      // abort() always throws; the instance is gone.
    }
  }

  function ended(code, message) {
    running = null;
    input.attach(null);
    say(code === 0 && !message ? 'Myolex has ended.' :
        `Myolex has ended${message ? `: ${message}` : ` (status ${code}).`}`);
    restart.hidden = false;
    restart.focus();
  }

  restart.addEventListener('click', () => start(bank.bytes, bank.name));

  async function fetchBank(url) {
    const response = await fetch(url, {credentials: 'same-origin', redirect: 'error'});
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  // The bank the address names (only from this site), or the bundled one.
  async function firstBank() {
    if (location.protocol === 'file:') {
      say('Opened from a folder, the browser lets this page load neither its program nor its questions: ' +
          'open it through a web server (./build.sh web serve, or any static web host).');
      return;
    }
    const named = new URLSearchParams(location.search).get('bank');
    let url = new URL('Anatomy.dat', location.href);
    if (named !== null) {
      try {
        url = new URL(named, location.href);
      } catch (e) {
        url = null;
      }
      if (!url || url.origin !== location.origin) {
        say(`The question bank ${named} is not on this site; only banks from this site are opened.`);
        return;
      }
    }
    const name = decodeURIComponent(url.pathname.split('/').pop()) || 'Anatomy.dat';
    try {
      start(await fetchBank(url), name);
    } catch (e) {
      say(`The question bank ${name} could not be loaded (${e.message}). Open one with the button below.`);
    }
  }

  // A chosen or dropped file: a bank as it is, or a CSV made into one here, in the page.
  async function openFile(file) {
    faults.replaceChildren();
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (/\.csv$/i.test(file.name) || file.type === 'text/csv') {
      await fromCsv(bytes, file.name);
    } else if (isBank(bytes)) {
      start(bytes, file.name);
    } else {
      say(`${file.name} is not a question bank (.dat) or a CSV file.`);
    }
  }

  function isBank(bytes) {
    const magic = 'SQLite format 3\0';
    return bytes.length >= 16 && [...magic].every((c, i) => bytes[i] === c.charCodeAt(0));
  }

  // The bank tool's module, loaded the first time a CSV comes.
  let bankTool = null;
  function loadBankTool() {
    if (!bankTool) {
      bankTool = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'myolex-bank.js';
        script.onload = () => resolve();
        script.onerror = () => { bankTool = null; reject(new Error('myolex-bank.js did not load')); };
        document.head.append(script);
      });
    }
    return bankTool;
  }

  async function fromCsv(bytes, name) {
    say(`Making a question bank of ${name}…`);
    const lines = [];
    let exitCode = null;
    try {
      await loadBankTool();
      const tool = await createMyolexBank({
        print: (line) => lines.push(line),
        printErr: (line) => lines.push(line),
        onExit: (code) => { exitCode = code; },
      });
      // The file keeps its own name, so that the tool's faults name it as the teacher knows it.
      const csv = /^[^/\\]+$/.test(name) && name !== '.' && name !== '..' ? name : 'q.csv';
      tool.FS.mkdir('/work');
      tool.FS.chdir('/work');
      tool.FS.writeFile(csv, bytes);
      const result = tool.callMain(['build', csv, '-o', 'Anatomy.dat']);
      const code = exitCode ?? result ?? 0;
      if (code === 0) {
        // The tool gives the bank the file mode the process's mask allows, which in the page
        // can be none at all; the page reads it all the same.
        tool.FS.chmod('/work/Anatomy.dat', 0o644);
        start(tool.FS.readFile('/work/Anatomy.dat'), name);
        return;
      }
      say(`${name} was not made into a question bank:`);
    } catch (e) {
      say(`${name} could not be made into a question bank (${e.message || e}).`);
    }
    for (const line of lines) {
      const item = document.createElement('li');
      item.textContent = line;
      faults.append(item);
    }
  }

  $('file').addEventListener('change', (e) => {
    const [file] = e.target.files;
    e.target.value = '';
    if (file) openFile(file);
  });
  // A file dropped anywhere on the page; it is read here and never sent anywhere.
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dropping');
    const [file] = e.dataTransfer.files;
    if (file) openFile(file);
  });

  // The on-screen keys: shown on devices without a keyboard, and at the user's asking.
  const keys = $('keys');
  const keysToggle = $('keys-toggle');
  const showKeys = (on) => {
    keys.hidden = !on;
    keysToggle.setAttribute('aria-pressed', on ? 'true' : 'false');
    fit();
  };
  keysToggle.addEventListener('click', () => showKeys(keys.hidden));

  function fit() {
    const below = $('below').getBoundingClientRect().height;
    screen.fit(document.documentElement.clientWidth - 16, window.innerHeight - below - 24);
  }
  window.addEventListener('resize', fit);
  $('screen').addEventListener('click', () => $('screen').focus({preventScroll: true}));

  showKeys(window.matchMedia('(hover: none) and (pointer: coarse)').matches);
  firstBank();
})();
