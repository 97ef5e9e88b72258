// The page's life: starts the quiz on a bank (bank.js), shows what it draws (screen.js) and hands
// it the keys and the pointer (input.js), and offers to start again when it ends. ?study starts
// it in study mode (?study&questions=N: tests of N answers; &retention=R: the chance of recall a
// question comes due at), its history kept in the browser (history.js) and its summary shown
// under the screen at the end.
import {Banks, withName} from './bank.js';
import {USAGE_STATUS, createQuiz} from './contract.js';
import {StudyHistory} from './history.js';
import {Input} from './input.js';
import {Layout} from './layout.js';
import {moduleInput, runModule} from './program.js';
import {connect} from './scorm.js';
import {Screen} from './screen.js';

const $ = (id) => document.getElementById(id);
const screen = new Screen($('grid'), $('rows'), $('live'));
const input = new Input($('screen'), $('grid'), $('keys'), () => screen.text());
const layout = new Layout(screen, $);
const status = $('status');
const restart = $('restart');
const summary = $('summary');
const notice = $('study-notice');
const newHistory = $('new-history');
const screenBox = $('screen');

// The address's study options, as the program's command line: the program judges them.
const query = new URLSearchParams(location.search);
const studying = query.has('study');
const commandLine = [
  ...(studying ? ['--study'] : []),
  ...(query.has('questions') ? [`--questions=${query.get('questions')}`] : []),
  ...(query.has('retention') ? [`--retention=${query.get('retention')}`] : []),
];

// The learning platform the page was launched from (SCORM 1.2, scorm.js), if any: told each judged
// answer and each test's end, and (study mode) the keeper of the schedule. If it fails, the page
// says so once, above the screen, and the quiz goes on.
let platformProblem = '';
let noticeOf = null; // the study state the notice shows
const platform = connect(window, {
  studying,
  say(text) {
    platformProblem = text;
    if (noticeOf) showNotice(noticeOf);
  },
});
window.addEventListener('pagehide', () => platform?.finish());

let running = null; // the module now running and its bank
let bank = null; // {bytes, name} of the bank the program runs on
let instances = 0; // the program's instances started so far
let freshHistory = false; // the next instance starts a new study history

/**
 * The page as a watcher sees it (the test build's hooks, for figures and tests): its screen and
 * input, the running module, and watcher, told of each instance started (started(instance)),
 * each screen the program presents, before it is shown (presented()), and each copy of the study
 * history to the browser's storage (historyWritten()).
 */
export const page = {screen, input, module: () => running?.module, watcher: null};

// A line of news under the screen; an important one opens the panel that holds it where the
// screen has the whole window.
function say(text, important = false) {
  status.textContent = text;
  if (important) layout.showMore(true);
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
  const instance = ++instances;
  page.watcher?.started(instance);
  const live = () => running && running.instance === instance;
  let study = null;
  const module = runModule(bytes, commandLine, {
    beforeRun: () => {
      if (studying) study.load();
    },
    studyKept(memory) {
      study.save();
      if (platform && live()) platform.kept(memory);
    },
    studyOpened(problem, kept) {
      if (!live()) return;
      study.opened = problem;
      study.kept = kept;
      showNotice(study);
    },
    studyEnded(text, problem) {
      if (!live()) return;
      study.shown = {text, problem};
      showSummary(study);
    },
    present(cells, row, col, visible) {
      if (!live()) return;
      page.watcher?.presented();
      screen.present(cells, row, col, visible);
    },
    ended(code, message) {
      if (!live()) return;
      platform?.finish();
      ended(code, withName(message, name));
    },
    aborted(what) {
      if (live()) ended(1, `the program stopped (${what})`);
    },
  });
  if (platform) {
    module.myolexJudged = (answer) => live() && platform.judged(answer);
    module.myolexTestEnded = () => live() && platform.testEnded();
    if (studying) module.myolexStudyCarried = platform.carried(bytes);
  }
  study = new StudyHistory(module, freshHistory, live, {
    notice: () => showNotice(study),
    summary: () => showSummary(study),
    written: () => page.watcher?.historyWritten(),
  });
  freshHistory = false;
  showNotice(study);
  running = {instance, module};
  input.attach(moduleInput(module, live));
  createQuiz(module).catch((e) => {
    if (live()) ended(1, String(e));
  });
  $('screen').focus({preventScroll: true});
}

// What the student must know of the history while the quiz runs, above all that answers are
// not being kept; and, when the history in the browser cannot be used, a way to start anew.
function showNotice(study) {
  noticeOf = study;
  const lines = [
    platformProblem,
    study.began,
    study.opened,
    study.refused,
    study.failing,
    study.savedAgain ? 'The study history was saved again: your answers so far are kept.' : '',
  ].filter((line) => line);
  const shown = [notice.hidden, newHistory.hidden];
  notice.textContent = lines.join('\n');
  notice.hidden = lines.length === 0;
  newHistory.hidden = study.kept || !study.stored;
  if (shown[0] !== notice.hidden || shown[1] !== newHistory.hidden) layout.fit(); // the screen fits beside it
}

// The summary as the terminal prints it after the end, and a line for each problem.
function showSummary(study) {
  const lines = [study.shown.problem, study.refused, study.failing].filter((line) => line);
  summary.textContent = study.shown.text + lines.map((line) => `${line}\n`).join('');
  summary.hidden = false;
  layout.showMore(true);
}

function stop() {
  if (!running) return;
  const old = running.module;
  running = null;
  input.attach(null);
  // Aborting ends its pending waits: the old instance never wakes again.
  try {
    if (old.abort) old.abort('replaced');
  } catch {
    // abort() always throws; the instance is gone.
  }
}

// The ended program's last screen stays, dimmed, the way to start again over it.
function ended(code, message) {
  running = null;
  input.attach(null);
  if (code === USAGE_STATUS) {
    say(
      `The page's address is not right: ${message}. Study mode is ?study, or ?study&questions=N ` +
        'for tests of N answers.',
      true,
    );
    return;
  }
  say(
    code === 0 && !message
      ? 'Myolex has ended.'
      : `Myolex has ended${message ? `: ${message}` : ` (status ${code}).`}`,
    code !== 0 || !!message,
  );
  screenBox.classList.add('ended');
  restart.hidden = false;
  restart.focus({preventScroll: true});
}

// Starts the quiz again on a new history, the one it could not use set aside.
newHistory.addEventListener('click', () => {
  freshHistory = true;
  start(bank.bytes, bank.name);
});
restart.addEventListener('click', () => start(bank.bytes, bank.name));
// Space or Enter starts it again, as the restart button does, wherever the focus was left.
document.addEventListener('keydown', (e) => {
  if (restart.hidden || e.defaultPrevented || (e.key !== ' ' && e.key !== 'Enter')) return;
  if (e.target !== document.body && e.target !== screenBox) return;
  e.preventDefault();
  restart.click();
});

const banks = new Banks({start, say, faults: $('faults')});
banks.accept($('file'));
layout.listen();
banks.first();
