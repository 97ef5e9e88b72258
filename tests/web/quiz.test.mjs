// The built site in headless Chromium: the program's screens, keys and clicks as in a terminal,
// a test on the one-question-per-area fixture, hostile text from a bank, CSV files made into
// banks in the page, and the page's rows beside the terminal's. Screenshots of the main menu,
// a question and the end screen are written to build-web/screenshots/.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import {
  siteDir,
  nativeDir,
  shotsDir,
  startSite,
  openPage,
  rows,
  waitForText,
  waitForNoText,
  find,
  clickCell,
  tempDir,
  MENU,
  AREAS,
  ANSWER,
  END,
  press,
} from './lib.mjs';
import {TmuxTerminal} from './terminal.mjs';

const COUNT = ' There are Currently 1000 Questions in the DataBase';

let site, server, browser;

before(async () => {
  site = await startSite();
  ({server, browser} = site);
  fs.mkdirSync(shotsDir, {recursive: true});
});

after(() => site?.close());

const shot = (page, name) => page.screenshot({path: path.join(shotsDir, name)});
const row = (text, col = 1) => (' '.repeat(col - 1) + text).padEnd(80);

test('start-up: the banner, then the main menu with the bundled bank', async () => {
  const page = await openPage(browser, server.base);
  await waitForText(page, 'S O F T W A R E');
  await waitForText(page, MENU, {at: [17, 23]});
  const r = await rows(page);
  assert.equal(r[2], '║' + row(COUNT, 13).slice(0, 77) + '║ ');
  assert.ok((await page.evaluate(() => document.body.innerText)).includes(COUNT.trim()));
  await shot(page, 'main-menu.png');
  // The policy let the page's scripts and WebAssembly run, and nothing went wrong.
  assert.deepEqual(page.problems, []);
  await page.close();
});

test("the page's rows are the terminal's rows at the same moment", async () => {
  const dir = tempDir();
  fs.copyFileSync(path.join(siteDir, 'Anatomy.dat'), path.join(dir, 'Anatomy.dat'));
  const terminal = new TmuxTerminal(dir);
  try {
    const page = await openPage(browser, server.base);
    await Promise.all([waitForText(page, MENU), terminal.waitForText(MENU)]);
    assert.deepEqual(await rows(page), terminal.rows());
    // And after the same keys: the first page of the instructions.
    await press(page, 'KeyR');
    terminal.keys('r');
    await Promise.all([
      waitForText(page, '(C)ontinue Instructions'),
      terminal.waitForText('(C)ontinue Instructions'),
    ]);
    const clockless = (rs) => rs.slice(0, 24); // row 25 holds the running clock
    assert.deepEqual(clockless(await rows(page)), clockless(terminal.rows()));
    await page.close();
  } finally {
    terminal.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
});

test('the instructions pages: forward, the first page again, and back to the main menu', async () => {
  const page = await openPage(browser, server.base);
  await waitForText(page, MENU);
  await press(page, 'KeyR');
  await waitForText(page, '(C)ontinue Instructions', {at: [24, 15]});
  assert.equal(
    (await rows(page))[1],
    '║' +
      row('This program is fairly intuitive, and easy to use. Simply press the number', 4).slice(0, 78) +
      '║',
  );
  await press(page, 'KeyC');
  const keysLine = '(C)ontinue Program   (R)ead First Page Again  (G)o Back To Main Menu';
  await waitForText(page, keysLine, {at: [24, 9]});
  const r = await rows(page);
  assert.equal(r[23], row(keysLine, 9));
  assert.equal(r[22], '╚' + '═'.repeat(78) + '╝');
  await press(page, 'KeyR');
  await waitForText(page, '(C)ontinue Instructions', {at: [24, 15]});
  await press(page, 'KeyC');
  await waitForText(page, keysLine);
  await press(page, 'KeyG');
  await waitForText(page, MENU, {at: [17, 23]});
  // C on page 2 goes on to the area dialog.
  await press(page, 'KeyR', 'KeyC');
  await waitForText(page, keysLine);
  await press(page, 'KeyC');
  await waitForText(page, AREAS);
  await page.close();
});

test('a short test on one question per area: areas by keys and by a click, right, wrong, repeat, skip, score, Esc, the end', async () => {
  const page = await openPage(browser, `${server.base}?bank=t/one_per_area.dat`);
  await waitForText(page, 'There are Currently 3 Questions in the DataBase');
  await waitForText(page, MENU);
  // The second area by keys.
  await press(page, 'KeyC');
  await waitForText(page, AREAS);
  await press(page, 'Tab', 'Enter');
  await waitForText(page, 'Question Number: #80', {at: [1, 1]});
  await waitForText(page, ANSWER, {at: [23, 25]});
  await shot(page, 'question.png');
  // A screen reader hears the question and, after the answer, the score.
  const heard = (text) =>
    page.waitForFunction(
      (text) => document.getElementById('live').textContent.includes(text),
      {timeout: 5000},
      text,
    );
  await heard('What is the origin of the long head of the triceps brachii muscle?');
  // Right.
  await press(page, 'Digit4');
  await waitForText(page, 'SCORE:  100% OF  1 QUESTIONS.', {at: [3, 42]});
  assert.ok((await rows(page))[15].startsWith('*Infraglenoid tubercle of the scapula'));
  await heard('SCORE: 100% OF 1 QUESTIONS.'); // as it is heard: blanks run together
  // Wrong.
  await press(page, 'Space');
  await waitForNoText(page, 'SCORE:');
  await waitForText(page, ANSWER, {at: [23, 25]});
  await press(page, 'Digit1');
  await waitForText(page, 'SCORE:  50% OF  2 QUESTIONS.', {at: [3, 42]});
  // Drawn again: the repeat notice with the earlier answer, closed with Enter.
  await press(page, 'Space');
  await waitForText(page, 'Your earlier response to this question was: 1');
  await press(page, 'Enter');
  await waitForNoText(page, 'This is a Repeat');
  // Skipped: it does not count, and the next one comes without a notice; answered right.
  await waitForText(page, ANSWER, {at: [23, 25]});
  await press(page, 'KeyS');
  await press(page, 'Digit4');
  await waitForText(page, 'SCORE:  66% OF  3 QUESTIONS.', {at: [3, 42]});
  // Drawn again after a right answer: no notice. Esc at the answer goes back to the main menu.
  await press(page, 'Space');
  await waitForNoText(page, 'SCORE:');
  await waitForText(page, ANSWER, {at: [23, 25]});
  await press(page, 'Escape');
  await waitForText(page, MENU);
  // The first area by a click on its button.
  await press(page, 'KeyC');
  await waitForText(page, 'Lower Extremity O&I');
  const button = await find(page, 'Lower Extremity O&I');
  await clickCell(page, button.row, button.col + 2);
  await waitForText(page, 'Question Number: #1 ', {at: [1, 1]});
  await press(page, 'Digit3');
  await waitForText(page, 'SCORE:  60% OF  5 QUESTIONS.', {at: [3, 42]});
  // Esc after the score: the end screen, its clock running.
  await press(page, 'Escape');
  await waitForText(page, 'Your Score Was:  3  Correct out of  5 Questions or  60 %', {at: [2, 11]});
  await waitForText(page, END, {at: [25, 24]});
  await waitForText(page, 'Current time is: ', {at: [11, 25]});
  const clock = (await rows(page))[10];
  await page.waitForFunction(
    (was) => document.querySelectorAll('#rows .row')[10].textContent !== was,
    {timeout: 3000, polling: 'mutation'},
    clock,
  );
  await shot(page, 'end-screen.png');
  // Space ends the program; the page says so and starts it again.
  await press(page, 'Space');
  await page.waitForFunction(() => document.getElementById('status').textContent === 'Myolex has ended.');
  await page.click('#restart');
  await waitForText(page, 'S O F T W A R E');
  assert.deepEqual(page.problems, []);
  await page.close();
});

// A bank's CSV in a folder of its own.
function csvFile(dir, name, lines) {
  const file = path.join(dir, name);
  fs.writeFileSync(file, ['QNUM,QUEST,AN1,AN2,AN3,AN4,AN5', ...lines, ''].join('\n'));
  return file;
}

test('a CSV with faults dropped on the page lists them as the bank tool prints them', async () => {
  const dir = tempDir();
  const file = csvFile(dir, 'my questions.csv', [
    '#1,What?,a,b,c,d,e',
    '#2,Why?,*a,b,c,d',
    '#1,Dup?,*a,b,c,d,e',
    '#3,"<script>x</script>",*a,b,c,d,e,f',
  ]);
  let expected = '';
  try {
    // The bank made of it takes the CSV's name in the page, so that no message names a file
    // the teacher has not.
    execFileSync(
      path.join(nativeDir, 'myolex-bank'),
      ['build', 'my questions.csv', '-o', 'my questions.dat'],
      {cwd: dir, stdio: 'pipe'},
    );
  } catch (e) {
    expected = (e.stdout.toString() + e.stderr.toString()).trim().split('\n');
  }
  assert.ok(expected.length >= 4, String(expected));
  assert.match(expected[expected.length - 1], /; my questions\.dat not written$/);
  const page = await openPage(browser, server.base);
  await waitForText(page, MENU);
  await dropFile(page, file);
  await page.waitForFunction(
    (n) => document.querySelectorAll('#faults li').length === n,
    {},
    expected.length,
  );
  assert.deepEqual(await page.$$eval('#faults li', (l) => l.map((x) => x.textContent)), expected);
  assert.equal(await page.$('#faults script'), null);
  // The program on the bundled bank runs on.
  assert.ok((await rows(page)).some((r) => r.includes(MENU)));
  fs.rmSync(dir, {recursive: true});
  await page.close();
});

test('a good CSV starts a quiz on it, and markup in its questions stays text', async () => {
  const dir = tempDir();
  const file = csvFile(dir, 'hostile.csv', [
    '#1,<img src=x onerror=alert(1)> & <b>bold</b>?,*<script>alert(2)</script>,&amp;,b,c,d',
    '#80,Upper?,*a,b,c,d,e',
    '#155,Random?,*a,b,c,d,e',
  ]);
  const page = await openPage(browser, server.base);
  await waitForText(page, MENU);
  await dropFile(page, file);
  await waitForText(page, 'There are Currently 3 Questions in the DataBase');
  await waitForText(page, MENU);
  await press(page, 'KeyC');
  await waitForText(page, AREAS);
  await press(page, 'Enter');
  await waitForText(page, 'Question Number: #1 ', {at: [1, 1]});
  const r = await rows(page);
  assert.ok(
    r.some((x) => x.includes('<img src=x onerror=alert(1)> & <b>bold</b>?')),
    r.join('\n'),
  );
  assert.ok(r.some((x) => x.includes('<script>alert(2)</script>')));
  assert.ok(r.some((x) => x.includes('&amp;')));
  assert.equal(await page.$$eval('img, b, script:not([src])', (e) => e.length), 0);
  await press(page, 'Digit1');
  await waitForText(page, 'SCORE:  100% OF  1 QUESTIONS.');
  assert.deepEqual(page.problems, []); // no dialog was opened
  fs.rmSync(dir, {recursive: true});
  await page.close();
});

test('a database of another kind chosen during a question is refused by its name, and the quiz goes on', async () => {
  const dir = tempDir();
  const file = path.join(dir, 'notes.dat');
  execFileSync('python3', [
    '-c',
    'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); ' +
      'c.execute("CREATE TABLE notes(x)"); c.commit()',
    file,
  ]);
  const page = await openPage(browser, `${server.base}?bank=t/one_per_area.dat`);
  await waitForText(page, MENU);
  await press(page, 'KeyC');
  await waitForText(page, AREAS);
  await press(page, 'Tab', 'Enter');
  await waitForText(page, ANSWER, {at: [23, 25]});
  await (await page.$('#file')).uploadFile(file);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('notes.dat'));
  assert.equal(
    await page.$eval('#status', (s) => s.textContent),
    'notes.dat is not a question bank Myolex can open: notes.dat: the table "AnatDat" is missing',
  );
  // The question is still there to be answered, in the same program.
  await press(page, 'Digit4');
  await waitForText(page, 'SCORE:  100% OF  1 QUESTIONS.', {at: [3, 42]});
  assert.equal(await page.evaluate(() => window.myolexPage.stats.instance), 1);
  assert.deepEqual(page.problems, []);
  fs.rmSync(dir, {recursive: true});
  await page.close();
});

test('questions in Moodle XML and GIFT dropped on the page are made into a bank, or their faults listed', async () => {
  const dir = tempDir();
  const xml = path.join(dir, 'moodle export.xml');
  fs.writeFileSync(
    xml,
    '<?xml version="1.0"?>\n<quiz>\n<question type="truefalse"><name><text>T</text></name></question>\n</quiz>\n',
  );
  const gift = path.join(dir, 'class.txt');
  fs.writeFileSync(
    gift,
    '$CATEGORY: Anatomy/Upper Extremity O&I\n\n::Deltoid::The Deltoid is supplied by the: {\n' +
      '=axillary nerve ~radial nerve ~ulnar nerve ~median nerve ~musculocutaneous nerve\n####C5-C6.\n}\n',
  );
  let expected = '';
  try {
    execFileSync(
      path.join(nativeDir, 'myolex-bank'),
      ['build', 'moodle export.xml', '-o', 'moodle export.dat'],
      {cwd: dir, stdio: 'pipe'},
    );
  } catch (e) {
    expected = e.stderr.toString().trim().split('\n');
  }
  assert.match(expected[0], /moodle export\.xml:3:1: a true\/false question/);
  const page = await openPage(browser, server.base);
  await waitForText(page, MENU);
  await dropFile(page, xml);
  await page.waitForFunction(
    (n) => document.querySelectorAll('#faults li').length === n,
    {},
    expected.length,
  );
  assert.deepEqual(await page.$$eval('#faults li', (l) => l.map((x) => x.textContent)), expected);
  await dropFile(page, gift);
  await waitForText(page, 'There are Currently 1 Questions in the DataBase');
  assert.equal(await page.$$eval('#faults li', (l) => l.length), 0);
  fs.rmSync(dir, {recursive: true});
  await page.close();
});

// Drops a file on the page as a user drags it from the desktop.
async function dropFile(page, file) {
  const bytes = fs.readFileSync(file).toString('base64');
  await page.evaluate(
    (name, bytes) => {
      const data = new DataTransfer();
      data.items.add(
        new File([Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0))], name, {
          type: name.endsWith('.csv') ? 'text/csv' : '',
        }),
      );
      for (const type of ['dragenter', 'dragover', 'drop']) {
        document
          .getElementById('screen')
          .dispatchEvent(new DragEvent(type, {dataTransfer: data, bubbles: true, cancelable: true}));
      }
    },
    path.basename(file),
    bytes,
  );
}
