// Study mode in the built site (?study): the history kept in the browser across page loads (by
// one tab at a time, a second tab told so at once), the summary under the screen at the end, a
// question's note after its answer, the address's faults, a browser that refuses storage or
// runs out of it, a damaged history, and a page without ?study that stores nothing. Each test
// has a browser context of its own, so that each starts with no history.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  top,
  startSite,
  openPage,
  rows,
  waitForText,
  buildBank,
  MENU,
  AREAS,
  ANSWER,
  END,
  press,
} from './lib.mjs';

// The one question of the upper extremity in the fixture, and its answers.
const Q80 = {right: 'Infraglenoid tubercle of the scapula', wrong: 'Supraglenoid tubercle of the scapula'};
const ANSWERS = [
  'Supraglenoid tubercle of the scapula',
  'Coracoid process of the scapula',
  'Posterior surface of the humerus',
  'Infraglenoid tubercle of the scapula',
  'Lateral border of the scapula',
];

let site, server, browser, work;

before(async () => {
  site = await startSite();
  ({server, browser, work} = site);
});

after(() => site?.close());

const status = (page) => page.$eval('#status', (e) => e.textContent);
const summary = (page) => page.$eval('#summary', (e) => (e.hidden ? null : e.textContent));
const historyWrites = (page) => page.evaluate(() => window.myolexPage.stats.historyWrites);
const notice = (page) => page.$eval('#study-notice', (e) => (e.hidden ? null : e.textContent));
const ANOTHER_TAB =
  'Your study answers are already being kept by another tab of this page, so the answers you ' +
  'give in this tab will not be kept. Go on in the other tab, or close it and reload this one.';

// The files of the history's folder in the running program, and one of them written anew and
// copied to the browser's storage.
const historyFiles = (page) =>
  page.evaluate(() =>
    window.myolexPage
      .module()
      .FS.readdir('/state/myolex')
      .filter((f) => !f.startsWith('.'))
      .sort(),
  );
const writeHistory = (page, bytes) =>
  page.evaluate(
    (bytes) =>
      new Promise((resolve, reject) => {
        const FS = window.myolexPage.module().FS;
        FS.writeFile(
          '/state/myolex/history.db',
          Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)),
        );
        FS.syncfs(false, (err) => (err ? reject(err) : resolve()));
      }),
    Buffer.from(bytes).toString('base64'),
  );

// The upper extremity's question, answered with the answer of that text wherever the shuffle
// put it (the answers are shown in a new order each time).
async function answerQ80(page, text) {
  await waitForText(page, 'Question Number: #80', {at: [1, 1]});
  await waitForText(page, ANSWER, {at: [23, 25]});
  const shown = (await rows(page)).filter((r) => ANSWERS.some((a) => r.startsWith(a)));
  assert.equal(shown.length, 5, shown.join('\n'));
  const place = shown.findIndex((r) => r.startsWith(text)) + 1;
  await press(page, `Digit${place}`);
  await waitForText(page, `*${Q80.right}`);
}

async function upperArea(page) {
  await waitForText(page, MENU);
  await press(page, 'KeyC');
  await upperAreaAgain(page);
}

// The upper extremity from the areas' dialog.
async function upperAreaAgain(page) {
  await waitForText(page, AREAS);
  await press(page, 'Tab', 'Enter');
}

// Esc after the verdict (or E at the main menu), then Space at the end screen: the program ends
// and the summary shows.
async function endAndReadSummary(page, key = 'Escape') {
  await press(page, key);
  await waitForText(page, END, {at: [25, 24]});
  await press(page, 'Space');
  await page.waitForFunction(() => !document.getElementById('summary').hidden);
  return summary(page);
}

test('?study: an answer is kept at once, a reload keeps it, and the summary at the end has both runs', async () => {
  const context = await browser.createBrowserContext();
  try {
    const url = `${server.base}?study&questions=1&bank=t/one_per_area.dat`;
    const page = await openPage(context, url);
    await upperArea(page);
    await answerQ80(page, Q80.wrong);
    await waitForText(page, 'SCORE:  0% OF  1 QUESTIONS.');
    // questions=1: the test is over after one answer, its score said, and the areas offered again.
    await press(page, 'Space');
    await waitForText(page, 'Your score: 0 of 1 right (0%)');
    await press(page, 'Enter');
    await waitForText(page, AREAS);
    // The answer is in the browser's storage without the program ending: the tab may close now.
    await page.waitForFunction(() => window.myolexPage.stats.historyWrites >= 1);
    assert.equal(await summary(page), null);
    await page.reload({waitUntil: 'load'});
    await upperArea(page);
    // A second tab meanwhile keeps no history, so that its copy cannot overwrite this one's.
    const other = await openPage(context, `${server.base}?study&bank=t/one_per_area.dat`);
    await waitForText(other, MENU);
    // Said before the first question, not only at the end.
    assert.equal(await notice(other), ANOTHER_TAB);
    assert.equal(await notice(page), null);
    await press(other, 'KeyE');
    await waitForText(other, END, {at: [25, 24]});
    await press(other, 'Space');
    await other.waitForFunction(() => !document.getElementById('summary').hidden);
    assert.equal(
      await summary(other),
      'Myolex study summary\nThis run: no questions answered\nMissed most often: none\n' + `${ANOTHER_TAB}\n`,
    );
    await other.close();
    await page.bringToFront();
    await answerQ80(page, Q80.right);
    const text = await endAndReadSummary(page);
    const lines = text.split('\n');
    assert.equal(lines[0], 'Myolex study summary');
    assert.equal(lines[1], 'This run: 1 of 1 right (100%)');
    // The earlier load's wrong answer, from the history.
    assert.match(text, /^ {2}#80 +1 time +What is the origin of the long head of the triceps/m);
    const runs = lines.slice(lines.indexOf('Last runs:') + 1).filter((l) => l.startsWith('  '));
    assert.equal(runs.length, 2, text);
    assert.match(runs[0], /0% of 1$/);
    assert.match(runs[1], /100% of 1$/);
    // What is due in the area studied: the question answered right today, due in three days.
    assert.equal(
      lines[lines.length - 2],
      'Due in the next 7 days, Upper Extremity O&I: 0 today, then 0 0 1 0 0 0 0',
      text,
    );
    // Text only: no control character but the line ends.
    // eslint-disable-next-line no-control-regex -- the control characters are what it looks for
    assert.doesNotMatch(text, /[\x00-\x09\x0b-\x1f\x7f-\x9f]/);
    assert.equal(await status(page), 'Myolex has ended.');
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('a wrong study address shows its fault instead of starting the quiz', async () => {
  const context = await browser.createBrowserContext();
  try {
    const cases = [
      ['?study&questions=0', '"questions" takes a number from 1 to 100000 ("0" is not one)'],
      ['?study&questions=ten', '"questions" takes a number from 1 to 100000 ("ten" is not one)'],
      ['?study&questions=', '"questions" takes a number from 1 to 100000 ("" is not one)'],
      ['?questions=5', '"questions" needs "study"'],
    ];
    const page = await openPage(context, null);
    for (const [query, fault] of cases) {
      await page.goto(`${server.base}${query}`, {waitUntil: 'load'});
      await page.waitForFunction(() => document.getElementById('status').textContent);
      assert.equal(
        await status(page),
        `The page's address is not right: ${fault}. ` +
          'Study mode is ?study, or ?study&questions=N for tests of N answers.',
        query,
      );
      assert.equal(await page.evaluate(() => window.myolexPage.stats.presents), 0, query);
      assert.ok(await page.$eval('#restart', (b) => b.hidden), query);
    }
  } finally {
    await context.close();
  }
});

test('a browser that gives no storage: the study quiz runs, and the end says the history was not kept', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context, null);
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', {
        get() {
          throw new DOMException('refused', 'SecurityError');
        },
      });
    });
    await page.goto(`${server.base}?study&bank=t/one_per_area.dat`, {waitUntil: 'load'});
    const refused =
      'The study history was not kept in this browser (the browser gives this page no storage): ' +
      "this page's answers are gone when it closes.";
    await waitForText(page, MENU);
    assert.equal(await notice(page), refused);
    await upperArea(page);
    await answerQ80(page, Q80.right);
    const text = await endAndReadSummary(page);
    const lines = text.trimEnd().split('\n');
    assert.equal(lines[1], 'This run: 1 of 1 right (100%)');
    assert.equal(lines[lines.length - 1], refused);
    assert.equal(await historyWrites(page), 0);
  } finally {
    await context.close();
  }
});

test('without ?study the page stores nothing and shows no summary', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context, `${server.base}?bank=t/one_per_area.dat`);
    await upperArea(page);
    await waitForText(page, 'Question Number: #80', {at: [1, 1]});
    // The bank's own order, as ever: the right answer is the fourth.
    await press(page, 'Digit4');
    await waitForText(page, 'SCORE:  100% OF  1 QUESTIONS.');
    await press(page, 'Escape');
    await waitForText(page, END, {at: [25, 24]});
    await press(page, 'Space');
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Myolex has ended.');
    assert.equal(await summary(page), null);
    assert.deepEqual(await page.evaluate(() => indexedDB.databases()), []);
  } finally {
    await context.close();
  }
});

test("?study: a question's note shows on rows 21-22 after its answer, and is gone at the next question", async () => {
  const context = await browser.createBrowserContext();
  try {
    buildBank(path.join(top, 'tests/fixtures/study_notes.csv'), work, 'study_notes.dat');
    // The upper extremity's three questions of the fixture, their notes as they wrap on the screen.
    const notes = {
      '#80': [
        'The long head also crosses the shoulder joint, so it helps to extend and adduct',
        'the arm; it passes between teres minor and teres major.',
      ],
      '#81': [
        'A V-shaped roughness halfway down the lateral shaft of the humerus; the',
        'brachialis arises just below and in front of it.',
      ],
      '#82': ['', ''],
    };
    const noteRows = async (page) => (await rows(page)).slice(20, 22).map((r) => r.trimEnd());
    const page = await openPage(context, `${server.base}?study&bank=t/study_notes.dat`);
    await upperArea(page);
    // One round of the area: each note after its answer, nothing of it at the next question.
    for (let i = 0; i < 3; ++i) {
      await waitForText(page, ANSWER, {at: [23, 25]});
      assert.deepEqual(await noteRows(page), ['', ''], `question ${i + 1} at the answer prompt`);
      const number = (await rows(page))[0].match(/^Question Number: (#\d+)/)[1];
      await press(page, 'Digit1');
      await waitForText(page, 'SCORE:', {at: [3, 42]});
      if (notes[number][0]) await waitForText(page, notes[number][0], {at: [21, 1]});
      assert.deepEqual(await noteRows(page), notes[number], number);
      await press(page, 'Space');
    }
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('?study: a save the browser refuses (a full quota) is said at once, and the next answer saves both', async () => {
  const context = await browser.createBrowserContext();
  try {
    const url = `${server.base}?study&questions=1&bank=t/one_per_area.dat`;
    const page = await openPage(context, url);
    await upperArea(page);
    const cdp = await page.createCDPSession();
    const origin = new URL(server.base).origin;
    await cdp.send('Storage.overrideQuotaForOrigin', {origin, quotaSize: 1});
    await answerQ80(page, Q80.wrong);
    await page.waitForFunction(() => !document.getElementById('study-notice').hidden);
    assert.match(
      await notice(page),
      /^Your answers are not being kept: this browser did not save the study history \(QuotaExceededError\b.*\)\. It is tried again with your next answer; free some of this browser's storage for the page to keep them\.$/,
    );
    assert.equal(await historyWrites(page), 0);
    // Room again: the next answer's save takes the earlier one too.
    await cdp.send('Storage.overrideQuotaForOrigin', {origin});
    await press(page, 'Space');
    await waitForText(page, 'Your score: 0 of 1 right (0%)');
    await press(page, 'Enter');
    await upperAreaAgain(page);
    await answerQ80(page, Q80.right);
    await page.waitForFunction(() => window.myolexPage.stats.historyWrites >= 1);
    assert.equal(await notice(page), 'The study history was saved again: your answers so far are kept.');
    await page.reload({waitUntil: 'load'});
    await waitForText(page, MENU);
    const text = await endAndReadSummary(page, 'KeyE');
    assert.match(text, /^ {2}#80 +1 time +What is the origin/m);
    assert.equal(
      text
        .split('\n')
        .slice(text.split('\n').indexOf('Last runs:') + 1)
        .filter((l) => l).length,
      1,
      text,
    );
  } finally {
    await context.close();
  }
});

test("?study: a damaged history is set aside and a new one begun; one of another kind is set aside at the student's asking", async () => {
  const context = await browser.createBrowserContext();
  try {
    const url = `${server.base}?study&questions=1&bank=t/one_per_area.dat`;
    const page = await openPage(context, url);
    await upperArea(page);
    await answerQ80(page, Q80.wrong);
    await page.waitForFunction(() => window.myolexPage.stats.historyWrites >= 1);
    // Damaged: not a database at all. Said before the first question, and a new one is kept.
    await writeHistory(page, 'this is no database, only text '.repeat(40));
    await page.reload({waitUntil: 'load'});
    await waitForText(page, MENU);
    assert.match(
      await notice(page),
      /^The study history in this browser was damaged: it was moved to history\.db\.damaged-\d{8}-\d{6} and a new one was begun\.$/,
    );
    assert.equal(await page.$eval('#new-history', (b) => b.hidden), true);
    await press(page, 'KeyC');
    await waitForText(page, AREAS);
    await press(page, 'Tab', 'Enter');
    await answerQ80(page, Q80.right);
    await page.waitForFunction(() => window.myolexPage.stats.historyWrites >= 1);
    await page.reload({waitUntil: 'load'});
    await waitForText(page, MENU);
    assert.equal(await notice(page), null);
    assert.deepEqual(
      (await historyFiles(page)).map((f) => f.replace(/\d{8}-\d{6}/, 'T')),
      ['history.db', 'history.db.damaged-T'],
    );
    // A database, but no study history (a question bank): the program leaves it as it is, and
    // the page offers a new history, the old one kept beside it.
    const bank = await page.evaluate(async () =>
      btoa(String.fromCharCode(...new Uint8Array(await (await fetch('t/one_per_area.dat')).arrayBuffer()))),
    );
    await writeHistory(page, Buffer.from(bank, 'base64'));
    await page.reload({waitUntil: 'load'});
    await waitForText(page, MENU);
    assert.equal(
      await notice(page),
      'The study history was not kept: the copy in this browser is not a Myolex study ' +
        'history; it is left as it was.',
    );
    await page.click('#new-history');
    await page.waitForFunction(() => window.myolexPage.stats.instance === 2);
    await waitForText(page, MENU);
    assert.match(
      await notice(page),
      /^A new study history was begun; the old one is kept in this browser as history\.db\.set-aside-\d{8}-\d{6}\.$/,
    );
    assert.equal(await page.$eval('#new-history', (b) => b.hidden), true);
    await page.waitForFunction(() => window.myolexPage.stats.historyWrites >= 1);
    await page.reload({waitUntil: 'load'});
    await waitForText(page, MENU);
    assert.equal(await notice(page), null);
    assert.deepEqual(
      (await historyFiles(page)).map((f) => f.replace(/\d{8}-\d{6}/, 'T')),
      ['history.db', 'history.db.damaged-T', 'history.db.set-aside-T'],
    );
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});
