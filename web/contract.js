// The contract between the page and the program's WebAssembly modules, in one place. The quiz
// (myolex.js, from src/quiz/web and src/console/web) and the bank tool (myolex-bank.js) are
// Emscripten modules: each is made by a factory, createMyolex(Module) and
// createMyolexBank(Module), that takes the Module object the page fills in and resolves to it.
// The factories are the only globals the page reads, and it reads them only here.
//
// The page puts the bank in /work/Anatomy.dat (the quiz's folder, /work, is the current one) and,
// in study mode, mounts the history's folder /state before the program runs. The names below
// are checked against the program's sources and the tests' stand-in modules (tests/web/fake/)
// by tests/web/contract.test.mjs.
import {inlined, single} from './inlined.js';

/**
 * What the page gives the quiz's module on the Module object, and the quiz calls: each name with
 * the number of arguments it is called with.
 *
 * - myolexPresent(cells, row, col, visible): the screen changed. cells: the 80 x 25 grid, a
 *   (CP437 byte, attribute) pair per cell row by row (a view of the module's memory, valid only
 *   during the call); row, col: the cursor, 1-based; visible: whether it shows.
 * - myolexEnded(status, message): the program ended with this status (2: a wrong command line)
 *   and, when it ended on a fault, its message (else "").
 * - myolexStudyOpened(problem, kept): the study history is open; problem: what was wrong with it
 *   ("" when nothing), kept: false when no answer will be kept.
 * - myolexStudyKept(memory): an answer was kept in /state: the page copies the folder to the
 *   browser. memory: its question's memory after it, {number, stability, difficulty, last, due,
 *   reviews, lapses} (times in Unix seconds), what a follower carries elsewhere.
 * - myolexStudyEnded(summary, problem): study mode's summary at the end, and the problem (if
 *   any) of keeping the history.
 *
 * The module calls each only if the page gave it.
 */
export const PAGE_GIVES = Object.freeze({
  myolexPresent: 4,
  myolexEnded: 2,
  myolexStudyOpened: 2,
  myolexStudyKept: 1,
  myolexStudyEnded: 2,
});

/**
 * What a page that follows the answers (for a learning platform: scorm.js) gives the quiz's
 * module besides, and the quiz calls when given.
 *
 * - myolexJudged({number, chosen, key, right, seconds, percentage, asked}): an answer was
 *   judged; number: the question's number in the bank's order; chosen and key: the answer's
 *   digit chosen and the right one; right: whether it was; seconds: how long it took;
 *   percentage and asked: the score so far.
 * - myolexTestEnded(): a test is over.
 */
export const FOLLOWER_GIVES = Object.freeze({
  myolexJudged: 1,
  myolexTestEnded: 0,
});

/**
 * What the quiz's module gives the page (src/console/web/entry.js), callable while the program
 * waits for input.
 *
 * - myolexKey(key, shift, ctrl, alt) -> 1 when the program takes the key (the browser then does
 *   nothing more with it), else 0. key: the browser's name for it (KeyboardEvent.key).
 * - myolexMouse(row, col, left, right): the pointer on cell (row, col), 1-based, and its buttons.
 */
export const QUIZ_GIVES = Object.freeze({
  myolexKey: 4,
  myolexMouse: 4,
});

/**
 * The page's other settings on the quiz's Module: arguments (the command line: --study,
 * --questions=N), preRun (where the bank is written), print, printErr, onAbort, and the ones
 * named here: myolexCheckBank, when true the program only opens the bank as the quiz does and
 * ends (status 0 when it opens); myolexStudyCarried, study mode's memory to start from, as
 * [[number, stability, difficulty, last, due, reviews, lapses], ...] (a follower's, as
 * myolexStudyKept gave it). From the Emscripten run-time the page uses FS,
 * addRunDependency, removeRunDependency, calledRun and abort.
 */
export const PAGE_SETS = Object.freeze(['myolexCheckBank', 'myolexStudyCarried']);

/** The quiz's own state on Module (src/console/web/web.cpp), which the page leaves alone. */
export const QUIZ_KEEPS = Object.freeze(['myolexWake', 'myolexWakeQueued']);

/**
 * The bank tool's Module: the page gives print, printErr and onExit, and uses FS and
 * callMain(["build", file, "-o", bank]).
 */
export const BANK_TOOL_GIVES = Object.freeze({callMain: 1});

/** The program's status for a wrong command line (here: a wrong study option in the address). */
export const USAGE_STATUS = 2;

// A factory the page's address holds, or the fault a script that defines no such name meets.
function factory(name) {
  const create = globalThis[name];
  if (typeof create !== 'function') throw new ReferenceError(`${name} is not defined`);
  return create;
}

/**
 * A new instance of the quiz (myolex.js, loaded by the page's markup) on the given Module; in the
 * single file, its WebAssembly comes from the page itself (Emscripten's wasmBinary).
 */
export function createQuiz(module) {
  const wasm = inlined('myolex-wasm');
  if (wasm) module.wasmBinary = wasm;
  return factory('createMyolex')(module);
}

// The bank tool's script, loaded the first time a file of questions comes.
let bankTool = null;
function loadBankTool() {
  if (!bankTool) {
    bankTool = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'myolex-bank.js';
      script.onload = () => resolve();
      script.onerror = () => {
        bankTool = null;
        reject(new Error('myolex-bank.js did not load'));
      };
      document.head.append(script);
    });
  }
  return bankTool;
}

/**
 * A new instance of the bank tool on the given Module (its script loaded when first asked). The
 * single file has none.
 */
export async function createBankTool(module) {
  if (single()) {
    throw new Error(
      'this single file holds no bank tool: make the file into a .dat bank with myolex-bank build, ' +
        'or on the site, and open the .dat here',
    );
  }
  await loadBankTool();
  return factory('createMyolexBank')(module);
}
