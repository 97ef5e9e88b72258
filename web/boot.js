// Starts the quiz in the page: picks the question bank (the bundled one, one named by ?bank= on
// this site, or a file chosen or dropped here, questions in CSV, GIFT, Aiken or Moodle XML
// turned into a bank first), starts the
// program on it, and offers to start again when it ends. Text from a bank or a file only ever
// reaches the page as text. ?study starts it in study mode (?study&questions=N: tests of N
// answers; &retention=R: the chance of recall a question comes due at), its history kept in the
// browser and its summary shown under the screen at the end.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const screen = new Screen($('grid'), $('rows'), $('live'));
  const input = new Input($('screen'), $('grid'), $('keys'), () => screen.text());
  const status = $('status');
  const faults = $('faults');
  const restart = $('restart');
  const summary = $('summary');
  const notice = $('study-notice');
  const newHistory = $('new-history');
  const screenBox = $('screen');
  const below = $('below');
  const more = $('more');
  // Figures and tests read these: the first painted frame, and for each key the program took
  // when it came, when the program showed its answer and when that was painted (the last 500).
  // historyWrites counts the study history's copies to the browser's storage.
  const stats = {firstFrame: 0, presents: 0, keys: [], instance: 0, historyWrites: 0};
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

  // The address's study options, as the program's command line: the program judges them.
  const query = new URLSearchParams(location.search);
  const studying = query.has('study');
  const commandLine = [...(studying ? ['--study'] : []),
                       ...(query.has('questions') ? [`--questions=${query.get('questions')}`] : []),
                       ...(query.has('retention') ? [`--retention=${query.get('retention')}`] : [])];

  let running = null;  // the module now running and its bank
  let bank = null;  // {bytes, name} of the bank the program runs on

  // A line of news under the screen; an important one opens the panel that holds it where the
  // screen has the whole window.
  function say(text, important = false) {
    status.textContent = text;
    if (important) showMore(true);
  }

  // The program on a bank; a new bank starts a new instance and drops the old one.
  function start(bytes, name) {
    stop();
    bank = {bytes, name};
    restart.hidden = true;
    screenBox.classList.remove('ended');
    say(name === 'Anatomy.dat' ? '' : `Question bank: ${name}`);
    screen.clear();
    summary.hidden = true;
    summary.textContent = '';
    const instance = ++stats.instance;
    const live = () => running && running.instance === instance;
    // The history's state as the page tells it: what was wrong at its opening (opened, with kept
    // false when no answer is kept), why the browser keeps none (refused), and why the last
    // copy to the browser's storage failed (failing, until one works again).
    const study = {stored: false, saving: false, again: false, refused: '', failing: '', savedAgain: false,
                   began: '', opened: '', kept: true, fresh: freshHistory, shown: null, live};
    freshHistory = false;
    showNotice(study);
    const module = {
      arguments: commandLine,
      preRun: [() => {
        module.FS.mkdir('/work');
        module.FS.writeFile('/work/Anatomy.dat', bytes);
        module.FS.chdir('/work');
        if (studying) loadHistory(module, study);
      }],
      myolexStudyKept() {
        saveHistory(module, study);
      },
      myolexStudyOpened(problem, kept) {
        if (!live()) return;
        study.opened = problem;
        study.kept = kept;
        showNotice(study);
      },
      myolexStudyEnded(text, problem) {
        if (!live()) return;
        study.shown = {text, problem};
        showSummary(study);
      },
      myolexPresent(cells, row, col, visible) {
        if (!live()) return;
        ++stats.presents;
        const key = lastKey();
        if (key && !key.present) key.present = performance.now();
        screen.present(cells, row, col, visible);
      },
      myolexEnded(code, message) {
        if (!live()) return;
        ended(code, withName(message, name));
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

  // Each tab copies the whole history back, so that two tabs in study mode at once would each
  // overwrite the other's answers: one tab at a time keeps it, the first, for as long as it is
  // open. True when this tab is the one (or the browser has no locks to ask).
  let historyOwner = null;
  function ownHistory() {
    if (!historyOwner) {
      historyOwner = navigator.locks ? new Promise((resolve) => {
        navigator.locks.request('myolex-study-history', {ifAvailable: true}, (lock) => {
          resolve(lock !== null);
          return lock ? new Promise(() => {}) : undefined;  // held until the tab closes
        }).catch(() => resolve(true));
      }) : Promise.resolve(true);
    }
    return historyOwner;
  }

  // The study history's folder, /state, lives in the browser's IndexedDB: read in before the
  // program starts, written back after every answer the program has kept. Where the browser gives
  // the page no storage, the folder stays in the page's memory for this run and the end says so.
  function loadHistory(module, study) {
    const FS = module.FS;
    FS.mkdir('/state');
    let db = null;
    try {
      db = window.indexedDB;
    } catch (e) {
      // refused outright (storage blocked for this site)
    }
    if (!db) {
      storageRefused(study, 'the browser gives this page no storage');
      return;
    }
    module.addRunDependency('history');
    ownHistory().then((owner) => {
      if (!owner) {
        storageRefused(study, 'another tab', 'Your study answers are already being kept by another tab of ' +
                       'this page, so the answers you give in this tab will not be kept. Go on in the other ' +
                       'tab, or close it and reload this one.');
        module.removeRunDependency('history');
        return;
      }
      FS.mount(FS.filesystems.IDBFS, {}, '/state');
      study.stored = true;
      syncHistory(module, true).then(() => {
        if (study.fresh) setAside(module, study);
      }, (err) => storageRefused(study, err)).finally(() => module.removeRunDependency('history'));
    });
  }

  // A copy between the in-page folder and the browser's storage, ended once however it ends:
  // by its own callback, by the browser cancelling its transaction (a full quota cancels it
  // with QuotaExceededError, and then the callback never comes), by a fault thrown on the way,
  // or, failing all those, after a minute.
  function syncHistory(module, populate) {
    const IDBFS = module.FS.filesystems.IDBFS;
    return new Promise((resolve, reject) => {
      let over = false;
      const end = (err) => {
        if (over) return;
        over = true;
        clearTimeout(timer);
        if (watched) watched.ending = null;
        if (err) reject(err); else resolve();
      };
      const timer = setTimeout(() => end(new Error('the browser did not finish saving')), 60000);
      const watched = watchStorage(IDBFS.dbs && IDBFS.dbs['/state']);
      if (watched) watched.ending = end;
      try {
        module.FS.syncfs(populate, (err) => end(err));
      } catch (e) {
        end(e);
      }
    });
  }

  // The history's database in the browser, each of its transactions watched for being cancelled
  // (told to the copy in progress, if any).
  function watchStorage(db) {
    if (!db) return null;
    if (!db.myolexWatched) {
      const watched = {ending: null};
      const transaction = db.transaction;
      db.transaction = function (...args) {
        let t;
        try {
          t = transaction.apply(this, args);
        } catch (e) {
          watched.ending?.(e);
          throw e;
        }
        t.addEventListener('abort', () => watched.ending?.(t.error || new DOMException('cancelled', 'AbortError')));
        return t;
      };
      db.addEventListener('close', () => watched.ending?.(new Error('the browser closed its storage')));
      db.myolexWatched = watched;
    }
    return db.myolexWatched;
  }

  // The history the student asked to start anew: kept under another name beside the new one.
  function setAside(module, study) {
    const FS = module.FS;
    const path = '/state/myolex/history.db';
    // The local time, as the program stamps a damaged history it moves aside.
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    const stamp = `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-` +
                  `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}`;
    let aside = `${path}.set-aside-${stamp}`;
    for (let n = 2; FS.analyzePath(aside).exists; ++n) aside = `${path}.set-aside-${stamp}-${n}`;
    try {
      if (!FS.analyzePath(path).exists) return;
      FS.rename(path, aside);
      for (const end of ['-journal', '-wal', '-shm']) {
        if (FS.analyzePath(path + end).exists) FS.rename(path + end, aside + end);
      }
      study.began = `A new study history was begun; the old one is kept in this browser as ${aside.split('/').pop()}.`;
      saveHistory(module, study);
    } catch (e) {
      study.began = `The old study history could not be set aside (${e.message || e}).`;
    }
    showNotice(study);
  }

  // One copy at a time; answers kept during a copy are taken by one more copy after it.
  function saveHistory(module, study) {
    if (!study.stored) return;
    if (study.saving) {
      study.again = true;
      return;
    }
    study.saving = true;
    study.again = false;
    // A failed copy is tried again with the next answer kept (or at once, when one came meanwhile).
    syncHistory(module, false).then(() => {
      ++stats.historyWrites;
      study.savedAgain = Boolean(study.failing);
      study.failing = '';
    }, (err) => {
      study.failing = `Your answers are not being kept: this browser did not save the study history ` +
                      `(${reason(err)}). It is tried again with your next answer; free some of this ` +
                      'browser\'s storage for the page to keep them.';
      study.savedAgain = false;
    }).finally(() => {
      study.saving = false;
      if (study.live()) {
        showNotice(study);
        if (study.shown) showSummary(study);
      }
      if (study.again) saveHistory(module, study);
    });
  }

  const reason = (err) => {
    if (typeof err === 'string') return err;
    if (err && err.name && err.message && err.name !== 'Error') return `${err.name}: ${err.message}`;
    return (err && (err.message || err.name)) || String(err);
  };

  // The browser keeps no history for this page: said at once (text), and in the summary.
  function storageRefused(study, err, text) {
    study.stored = false;
    if (study.refused) return;
    study.refused = text || `The study history was not kept in this browser (${reason(err)}): ` +
                    'this page\'s answers are gone when it closes.';
    if (study.live()) showNotice(study);
    if (study.shown) showSummary(study);
  }

  // What the student must know of the history while the quiz runs, above all that answers are
  // not being kept; and, when the history in the browser cannot be used, a way to start anew.
  function showNotice(study) {
    const lines = [study.began, study.opened, study.refused, study.failing,
                   study.savedAgain ? 'The study history was saved again: your answers so far are kept.' : '']
      .filter((line) => line);
    const shown = [notice.hidden, newHistory.hidden];
    notice.textContent = lines.join('\n');
    notice.hidden = lines.length === 0;
    newHistory.hidden = study.kept || !study.stored;
    if (shown[0] !== notice.hidden || shown[1] !== newHistory.hidden) fit();  // the screen fits beside it
  }

  // The summary as the terminal prints it after the end, and a line for each problem.
  function showSummary(study) {
    const lines = [study.shown.problem, study.refused, study.failing].filter((line) => line);
    summary.textContent = study.shown.text + lines.map((line) => `${line}\n`).join('');
    summary.hidden = false;
    showMore(true);
  }

  // Starts the quiz again on a new history, the one it could not use set aside.
  let freshHistory = false;
  newHistory.addEventListener('click', () => {
    freshHistory = true;
    start(bank.bytes, bank.name);
  });

  // The program names its bank Anatomy.dat, the name it has in the page: the user knows it by
  // its own name.
  const withName = (message, name) => message.replace(/(^|\s)Anatomy\.dat(?=:|\s|$)/g, `$1${name}`);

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

  // The ended program's last screen stays, dimmed, the way to start again over it.
  function ended(code, message) {
    running = null;
    input.attach(null);
    if (code === usageFault) {
      say(`The page's address is not right: ${message}. Study mode is ?study, or ?study&questions=N ` +
          'for tests of N answers.', true);
      return;
    }
    say(code === 0 && !message ? 'Myolex has ended.' :
        `Myolex has ended${message ? `: ${message}` : ` (status ${code}).`}`, code !== 0 || !!message);
    screenBox.classList.add('ended');
    restart.hidden = false;
    restart.focus({preventScroll: true});
  }

  const usageFault = 2;  // the program's status for a wrong command line

  restart.addEventListener('click', () => start(bank.bytes, bank.name));
  // Space or Enter starts it again, as the restart button does, wherever the focus was left.
  document.addEventListener('keydown', (e) => {
    if (restart.hidden || e.defaultPrevented || (e.key !== ' ' && e.key !== 'Enter')) return;
    if (e.target !== document.body && e.target !== screenBox) return;
    e.preventDefault();
    restart.click();
  });

  async function fetchBank(url) {
    const response = await fetch(url, {credentials: 'same-origin', redirect: 'error'});
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  // The bank the address names (only from this site), or the bundled one.
  async function firstBank() {
    if (location.protocol === 'file:') {
      say('Opened from a folder, the browser lets this page load neither its program nor its questions: ' +
          'open it through a web server (./build.sh web serve, or any static web host).', true);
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
        say(`The question bank ${named} is not on this site; only banks from this site are opened.`, true);
        return;
      }
    }
    let name;
    try {
      name = decodeURIComponent(url.pathname.split('/').pop()) || 'Anatomy.dat';
    } catch (e) {
      say(`The question bank ${named ?? url.pathname} is not a valid address (a "%" must be followed by two ` +
          'hex digits). Open a bank with the button below.');
      return;
    }
    try {
      start(await fetchBank(url), name);
    } catch (e) {
      say(`The question bank ${name} could not be loaded (${e.message}). Open one with the button below.`, true);
    }
  }

  // A chosen or dropped file: a bank as it is, or questions in CSV, GIFT, Aiken or Moodle XML
  // made into one here, in the page (the bank tool tells them apart by their content).
  async function openFile(file) {
    faults.replaceChildren();
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (startsWith(bytes, 'SQLite format 3\0')) {
      // Checked as the quiz opens a bank before the running quiz gives way to it.
      const fault = await bankFault(bytes);
      if (fault === null) {
        start(bytes, file.name);
      } else {
        say(`${file.name} is not a question bank Myolex can open: ${withName(fault, file.name)}`);
      }
    } else if (startsWith(bytes, 'PK\x03\x04') || startsWith(bytes, '\xD0\xCF\x11\xE0')) {
      say(`${file.name} is a spreadsheet's own file (or another document), not its questions: ` +
          'save the sheet as CSV UTF-8 (LibreOffice: File > Save a Copy, Text CSV; Excel: File > ' +
          'Save As, CSV UTF-8; Google Sheets: File > Download, Comma Separated Values) and open ' +
          'that file here.', true);
    } else {
      await fromText(bytes, file.name);
    }
  }

  function startsWith(bytes, magic) {
    return bytes.length >= magic.length && [...magic].every((c, i) => bytes[i] === c.charCodeAt(0));
  }

  // null when the program opens the bank as it is, else what it would end with; the program runs
  // on it alone for that, in an instance of its own that shows nothing.
  function bankFault(bytes) {
    return new Promise((resolve) => {
      let over = false;
      const end = (fault) => {
        if (over) return;
        over = true;
        resolve(fault);
      };
      const module = {
        myolexCheckBank: true,
        preRun: [() => {
          module.FS.mkdir('/work');
          module.FS.writeFile('/work/Anatomy.dat', bytes);
        }],
        myolexEnded: (code, message) => end(code === 0 ? null : message || `status ${code}`),
        print: () => {},
        printErr: (line) => console.warn(line),
        onAbort: (what) => end(`the program stopped (${what})`),
      };
      createMyolex(module).catch((e) => end(String(e)));
    });
  }

  // The bank tool's module, loaded the first time a file of questions comes.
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

  async function fromText(bytes, name) {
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
      // The bank made of it takes its name too (a.csv, a.xml: a.dat), so that the tool's
      // messages never name a file the teacher has not.
      const stem = csv.replace(/\.[^.]*$/, '') || csv;
      const dat = `${stem}.dat` === csv ? `${csv}.dat` : `${stem}.dat`;
      tool.FS.mkdir('/work');
      tool.FS.chdir('/work');
      tool.FS.writeFile(csv, bytes);
      const result = tool.callMain(['build', csv, '-o', dat]);
      const code = exitCode ?? result ?? 0;
      if (code === 0) {
        // The tool gives the bank the file mode the process's mask allows, which in the page
        // can be none at all; the page reads it all the same.
        tool.FS.chmod(`/work/${dat}`, 0o644);
        start(tool.FS.readFile(`/work/${dat}`), name);
        return;
      }
      say(`${name} was not made into a question bank:`, true);
    } catch (e) {
      say(`${name} could not be made into a question bank (${e.message || e}).`, true);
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

  // A short, wide window (a phone turned sideways) gives the screen all of itself, the rest
  // behind the one button (#more) as myolex.css lays it out; otherwise the rest is under it.
  const wide = window.matchMedia('(orientation: landscape) and (max-height: 540px)');
  function fit() {
    const main = document.querySelector('main');
    const width = document.documentElement.clientWidth;
    if (wide.matches) {
      screen.fit(width, window.innerHeight);
      return;
    }
    const rest = main.getBoundingClientRect().height - screenBox.getBoundingClientRect().height;
    screen.fit(width - 16, window.innerHeight - rest - 8);
  }
  window.addEventListener('resize', fit);
  wide.addEventListener('change', fit);
  screenBox.addEventListener('click', () => screenBox.focus({preventScroll: true}));

  function showMore(on) {
    below.classList.toggle('open', on);
    more.setAttribute('aria-expanded', on ? 'true' : 'false');
  }
  more.addEventListener('click', () => showMore(!below.classList.contains('open')));

  // Full screen where the browser allows it; turned sideways there when it can be.
  const fullscreen = $('fullscreen');
  if (document.fullscreenEnabled && document.documentElement.requestFullscreen) {
    fullscreen.hidden = false;
    fullscreen.addEventListener('click', async () => {
      try {
        if (document.fullscreenElement) {
          await document.exitFullscreen();
          return;
        }
        await document.documentElement.requestFullscreen({navigationUI: 'hide'});
        showMore(false);
        await window.screen.orientation?.lock?.('landscape');
      } catch (e) {
        // refused (no user gesture, or no orientation lock here): the page stays as it is
      }
    });
    document.addEventListener('fullscreenchange', () => {
      fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
      fit();
    });
  }

  showKeys(window.matchMedia('(hover: none) and (pointer: coarse)').matches);
  firstBank();
})();
