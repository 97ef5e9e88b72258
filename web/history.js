// The study history's storage: its folder, /state, lives in the browser's IndexedDB, read in
// before the program starts and written back after every answer the program has kept; one tab
// at a time keeps it. Where the browser gives the page no storage, the folder stays in the page's
// memory for this run and the history says so.

// Each tab copies the whole history back, so that two tabs in study mode at once would each
// overwrite the other's answers: one tab at a time keeps it, the first, for as long as it is
// open. True when this tab is the one (or the browser has no locks to ask).
let historyOwner = null;
function ownHistory() {
  if (!historyOwner) {
    historyOwner = navigator.locks
      ? new Promise((resolve) => {
          navigator.locks
            .request('myolex-study-history', {ifAvailable: true}, (lock) => {
              resolve(lock !== null);
              return lock ? new Promise(() => {}) : undefined; // held until the tab closes
            })
            .catch(() => resolve(true));
        })
      : Promise.resolve(true);
  }
  return historyOwner;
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
      if (err) reject(err);
      else resolve();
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
      t.addEventListener('abort', () =>
        watched.ending?.(t.error || new DOMException('cancelled', 'AbortError')),
      );
      return t;
    };
    db.addEventListener('close', () => watched.ending?.(new Error('the browser closed its storage')));
    db.myolexWatched = watched;
  }
  return db.myolexWatched;
}

const reason = (err) => {
  if (typeof err === 'string') return err;
  if (err && err.name && err.message && err.name !== 'Error') return `${err.name}: ${err.message}`;
  return (err && (err.message || err.name)) || String(err);
};

// The history of one run of the program, and what the page shows of it: what was wrong at its
// opening (opened, with kept false when no answer is kept), why the browser keeps none
// (refused), why the last copy to the browser's storage failed (failing, until one works again),
// and the summary at the end (shown).
export class StudyHistory {
  // module: the run's module; fresh: the student asked to start a new history; live(): the run
  // is still the page's; view: {notice(), summary(), written()}, told when what it shows changes
  // and of each copy made.
  constructor(module, fresh, live, view) {
    this.module = module;
    this.fresh = fresh;
    this.live = live;
    this.view = view;
    this.stored = false;
    this.saving = false;
    this.again = false;
    this.refused = '';
    this.failing = '';
    this.savedAgain = false;
    this.began = '';
    this.opened = '';
    this.kept = true;
    this.shown = null;
  }

  // Before the program starts: the folder made, and read in from the browser when it keeps it.
  load() {
    const FS = this.module.FS;
    FS.mkdir('/state');
    let db = null;
    try {
      db = window.indexedDB;
    } catch {
      // refused outright (storage blocked for this site)
    }
    if (!db) {
      this.refuse('the browser gives this page no storage');
      return;
    }
    this.module.addRunDependency('history');
    ownHistory().then((owner) => {
      if (!owner) {
        this.refuse(
          'another tab',
          'Your study answers are already being kept by another tab of ' +
            'this page, so the answers you give in this tab will not be kept. Go on in the other ' +
            'tab, or close it and reload this one.',
        );
        this.module.removeRunDependency('history');
        return;
      }
      FS.mount(FS.filesystems.IDBFS, {}, '/state');
      this.stored = true;
      syncHistory(this.module, true)
        .then(
          () => {
            if (this.fresh) this.setAside();
          },
          (err) => this.refuse(err),
        )
        .finally(() => this.module.removeRunDependency('history'));
    });
  }

  // The history the student asked to start anew: kept under another name beside the new one.
  setAside() {
    const FS = this.module.FS;
    const path = '/state/myolex/history.db';
    // The local time, as the program stamps a damaged history it moves aside.
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    const stamp =
      `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-` +
      `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}`;
    let aside = `${path}.set-aside-${stamp}`;
    for (let n = 2; FS.analyzePath(aside).exists; ++n) aside = `${path}.set-aside-${stamp}-${n}`;
    try {
      if (!FS.analyzePath(path).exists) return;
      FS.rename(path, aside);
      for (const end of ['-journal', '-wal', '-shm']) {
        if (FS.analyzePath(path + end).exists) FS.rename(path + end, aside + end);
      }
      this.began = `A new study history was begun; the old one is kept in this browser as ${aside.split('/').pop()}.`;
      this.save();
    } catch (e) {
      this.began = `The old study history could not be set aside (${e.message || e}).`;
    }
    this.view.notice();
  }

  // After an answer was kept: one copy at a time; answers kept during a copy are taken by one
  // more copy after it.
  save() {
    if (!this.stored) return;
    if (this.saving) {
      this.again = true;
      return;
    }
    this.saving = true;
    this.again = false;
    // A failed copy is tried again with the next answer kept (or at once, when one came meanwhile).
    syncHistory(this.module, false)
      .then(
        () => {
          this.view.written();
          this.savedAgain = Boolean(this.failing);
          this.failing = '';
        },
        (err) => {
          this.failing =
            `Your answers are not being kept: this browser did not save the study history ` +
            `(${reason(err)}). It is tried again with your next answer; free some of this ` +
            "browser's storage for the page to keep them.";
          this.savedAgain = false;
        },
      )
      .finally(() => {
        this.saving = false;
        if (this.live()) {
          this.view.notice();
          if (this.shown) this.view.summary();
        }
        if (this.again) this.save();
      });
  }

  // The browser keeps no history for this page: said at once (text), and in the summary.
  refuse(err, text) {
    this.stored = false;
    if (this.refused) return;
    this.refused =
      text ||
      `The study history was not kept in this browser (${reason(err)}): ` +
        "this page's answers are gone when it closes.";
    if (this.live()) this.view.notice();
    if (this.shown) this.view.summary();
  }
}
