// The browser edition's other forms in headless Chromium, one browser for all: the SCORM 1.2
// package in a learning platform (scorm-again's SCORM 1.2 API, pinned here), the site after one
// visit without a network and installable, and the single file opened from a folder.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import {fileURLToPath} from 'node:url';
import {
  serve,
  launch,
  openPage,
  rows,
  waitForText,
  waitForNoText,
  buildBank,
  tempDir,
  siteDir,
  MENU,
  AREAS,
  ANSWER,
  END,
} from '../web/lib.mjs';
import {decodeSchedule, bankTag} from '../../web/scorm.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const top = path.resolve(here, '../..');
const COUNT = 'There are Currently 1000 Questions in the DataBase';

let browser, work;

before(async () => {
  browser = await launch();
  work = tempDir();
});

after(async () => {
  await browser?.close();
  if (work) fs.rmSync(work, {recursive: true, force: true});
});

// Keys to whatever has the focus (the frame's screen, once focused).
const press = async (page, ...keys) => {
  for (const k of keys) await page.keyboard.press(k);
};

// The package site.py makes of the site with bank, unpacked in a folder of its own.
function unpackedPackage(bank, name) {
  const dir = path.join(work, name);
  const zip = path.join(work, `${name}.zip`);
  execFileSync('python3', [path.join(top, 'tools/web/site.py'), 'scorm', siteDir, bank, zip], {
    stdio: 'pipe',
  });
  execFileSync('python3', ['-m', 'zipfile', '-e', zip, dir]);
  return dir;
}

// A learning platform at /lms/platform.html that frames the package at /pkg/; setup as
// lms/platform.js takes it. Returns {page, frame, context, close}.
async function inPlatform(server, setup) {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, null);
  await page.evaluateOnNewDocument((setup) => {
    window.platformSetup = setup;
  }, setup);
  await page.goto(`${server.base}lms/platform.html`, {waitUntil: 'load'});
  const handle = await page.waitForSelector('#sco');
  const frame = await handle.contentFrame();
  await frame.waitForSelector('#screen');
  await waitForText(frame, MENU);
  await frame.focus('#screen');
  return {page, frame, context, close: () => context.close()};
}

const platformData = (page) =>
  page.evaluate(() => ({
    cmi: JSON.parse(JSON.stringify(window.API.renderCommitCMI(true))).cmi,
    commits: window.platformCommits,
    finished: window.API.isTerminated(),
  }));

const noticeOf = (frame) => frame.evaluate(() => document.getElementById('study-notice').textContent);

test("in a learning platform: each judged answer an interaction in the bank's order, the score shown, the status, the end", async () => {
  const pkg = unpackedPackage(
    buildBank(path.join(top, 'tests/fixtures/one_per_area.csv'), work, 'one_per_area.dat'),
    'one-per-area',
  );
  const server = await serve({
    '/lms/': path.join(here, 'lms'),
    '/pkg/': pkg,
    '/scorm-again/': path.join(here, 'node_modules/scorm-again/dist'),
  });
  // The platform's mastery score (from the manifest's adlcp:masteryscore) is 60.
  const lms = await inPlatform(server, {cmi: {student_data: {mastery_score: '60'}}});
  try {
    const {page, frame} = lms;
    // The upper extremity: #80 alone, its marked answer the fourth. Right, wrong, right.
    await press(page, 'KeyC');
    await waitForText(frame, AREAS);
    await press(page, 'Tab', 'Enter');
    for (const [digit, score, repeat] of [
      ['Digit4', '100% OF  1'],
      ['Digit1', '50% OF  2'],
      ['Digit4', '66% OF  3', true],
    ]) {
      // After the wrong answer, the repeat notice first.
      if (repeat) {
        await waitForText(frame, 'This is a Repeat');
        await press(page, 'Enter');
      }
      await waitForText(frame, ANSWER, {at: [23, 25]});
      await press(page, digit);
      await waitForText(frame, `SCORE:  ${score} QUESTIONS.`, {at: [3, 42]});
      await press(page, 'Space');
      await waitForNoText(frame, 'SCORE:');
    }
    let data = await platformData(page);
    assert.equal(data.cmi.core.lesson_status, 'incomplete', 'a test running');
    assert.ok(data.commits >= 3, `${data.commits} commits`);
    // Esc at the answer: the test is over, 66% against the mastery score of 60.
    await waitForText(frame, ANSWER, {at: [23, 25]});
    await press(page, 'Escape');
    await waitForText(frame, MENU);
    await page.waitForFunction(() => window.API.cmi.core.lesson_status === 'passed', {timeout: 5000});
    data = await platformData(page);
    const interactions = Object.values(data.cmi.interactions);
    assert.deepEqual(
      interactions.map((i) => [i.id, i.type, i.student_response, i.result]),
      [
        ['q80', 'choice', '4', 'correct'],
        ['q80', 'choice', '1', 'wrong'],
        ['q80', 'choice', '4', 'correct'],
      ],
    );
    for (const i of interactions) {
      assert.equal(Object.values(i.correct_responses)[0].pattern, '4');
      assert.match(i.latency, /^\d{2,4}:\d\d:\d\d(\.\d{1,2})?$/);
      assert.match(i.time, /^\d\d:\d\d:\d\d$/);
    }
    assert.deepEqual(
      [data.cmi.core.score.raw, data.cmi.core.score.min, data.cmi.core.score.max],
      ['66', '0', '100'],
    );
    assert.equal(data.finished, false);
    // The program ends (E, then the end screen): the session's time, and the session closed.
    await press(page, 'KeyE');
    await waitForText(frame, END, {at: [25, 24]});
    await press(page, 'Space');
    await page.waitForFunction(() => window.API.isTerminated(), {timeout: 5000});
    data = await platformData(page);
    assert.notEqual(data.cmi.core.session_time, '00:00:00');
    assert.equal(await noticeOf(frame), '', 'nothing went wrong with the platform');
    assert.deepEqual(page.problems, []);
  } finally {
    await lms.close();
    await server.close();
  }
});

test('study mode in a platform: the schedule in suspend_data, and a relaunch elsewhere asks the missed question first', async () => {
  // Eight questions of the upper extremity, the right answer named so wherever it is shown.
  const csv = path.join(work, 'eight.csv');
  fs.writeFileSync(
    csv,
    'QNUM,QUEST,AN1,AN2,AN3,AN4,AN5\n' +
      [...Array(8).keys()]
        .map((k) => `#${80 + k},Question ${80 + k}?,Wrong one,*Right one,Wrong two,Wrong three,Wrong four\n`)
        .join(''),
  );
  const bank = buildBank(csv, work, 'eight.dat');
  const pkg = unpackedPackage(bank, 'eight');
  const server = await serve({
    '/lms/': path.join(here, 'lms'),
    '/pkg/': pkg,
    '/scorm-again/': path.join(here, 'node_modules/scorm-again/dist'),
  });
  const launch = '?study&questions=8';
  // The number of the question shown, after pressing the right or a wrong answer.
  const answer = async (page, frame, right) => {
    await waitForText(frame, ANSWER, {at: [23, 25]});
    const r = await rows(frame);
    const number = Number(/Question Number: #(\d+)/.exec(r[0])[1]);
    const place = [7, 10, 13, 16, 19].findIndex((row) =>
      r[row - 1].startsWith(right ? 'Right one' : 'Wrong one'),
    );
    await press(page, `Digit${place + 1}`);
    await waitForText(frame, 'SCORE:', {at: [3, 42]});
    await press(page, 'Space');
    return number;
  };
  let missed, saved;
  const first = await inPlatform(server, {launch});
  try {
    const {page, frame} = first;
    await press(page, 'KeyC');
    await waitForText(frame, AREAS);
    await press(page, 'Tab', 'Enter');
    const asked = [];
    for (let k = 0; k < 8; ++k) asked.push(await answer(page, frame, k !== 3));
    missed = asked[3];
    assert.equal(new Set(asked).size, 8);
    saved = (await platformData(page)).cmi.suspend_data;
    // Every question's memory, the missed one due first.
    const memories = decodeSchedule(saved, bankTag(fs.readFileSync(bank)));
    assert.deepEqual(
      [...memories.keys()].sort((a, b) => a - b),
      [80, 81, 82, 83, 84, 85, 86, 87],
    );
    const dues = [...memories].sort((a, b) => a[1].due - b[1].due).map(([n]) => n);
    assert.equal(dues[0], missed, `dues: ${dues}`);
    await page.evaluate(() => window.API.LMSFinish(''));
  } finally {
    await first.close();
  }
  // Another browser (no history of its own here): the platform's data alone orders the draw.
  const second = await inPlatform(server, {launch, cmi: {suspend_data: saved}});
  try {
    const {page, frame} = second;
    await press(page, 'KeyC');
    await waitForText(frame, AREAS);
    await press(page, 'Tab', 'Enter');
    await waitForText(frame, ANSWER, {at: [23, 25]});
    assert.equal((await rows(frame))[0].match(/#(\d+)/)[1], String(missed));
  } finally {
    await second.close();
    await server.close();
  }
});

test('a platform that fails: said once, with its error code, and the quiz goes on', async () => {
  const pkg = path.join(work, 'one-per-area'); // made by the first test
  const server = await serve({'/lms/': path.join(here, 'lms'), '/pkg/': pkg});
  const lms = await inPlatform(server, {failing: true});
  try {
    const {page, frame} = lms;
    const said =
      'Your results are not reaching the learning platform: LMSInitialize failed (error 101: General Exception). The quiz goes on.';
    assert.equal(await noticeOf(frame), said);
    await press(page, 'KeyC');
    await waitForText(frame, AREAS);
    await press(page, 'Tab', 'Enter');
    await waitForText(frame, ANSWER, {at: [23, 25]});
    await press(page, 'Digit4');
    await waitForText(frame, 'SCORE:  100% OF  1 QUESTIONS.', {at: [3, 42]});
    assert.equal(await noticeOf(frame), said, 'said once');
    const calls = await page.evaluate(() => window.platformCalls.map((c) => c[0]));
    assert.deepEqual(calls, ['LMSInitialize'], 'nothing more asked of a platform that refused');
  } finally {
    await lms.close();
    await server.close();
  }
});

test('offline and installable: after one visit the page, program and bank load without a network; a new build takes over whole at the next visit', async () => {
  // A copy of the site, so that a new build can be put in its place.
  const copy = path.join(work, 'site');
  fs.cpSync(siteDir, copy, {recursive: true});
  const served = path.join(work, 'served');
  fs.renameSync(copy, served);
  const server = await serve({'/': served});
  // The browser's own profile: a private one installs nothing.
  let page;
  try {
    page = await openPage(browser, server.base);
    const cdp = await page.createCDPSession();
    await waitForText(page, COUNT);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    // No network, and no site either.
    fs.renameSync(served, copy);
    await cdp.send('Network.emulateNetworkConditions', {
      offline: true,
      latency: 0,
      downloadThroughput: -1,
      uploadThroughput: -1,
    });
    for (const address of [server.base, `${server.base}?study`]) {
      await page.goto(address, {waitUntil: 'load'});
      await waitForText(page, 'S O F T W A R E');
      await waitForText(page, COUNT);
      await waitForText(page, MENU);
    }
    // A new build on the site: the visit that finds it still runs the old one, whole; the next
    // runs the new one.
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false,
      latency: 0,
      downloadThroughput: -1,
      uploadThroughput: -1,
    });
    const index = path.join(copy, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>', '<title>New build: '));
    execFileSync('python3', [path.join(top, 'tools/web/site.py'), 'worker', copy]);
    fs.renameSync(copy, served);
    await page.goto(server.base, {waitUntil: 'load'});
    assert.doesNotMatch(await page.title(), /New build/);
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update();
      while (!registration.waiting) await new Promise((resolve) => setTimeout(resolve, 50));
    });
    await page.goto(server.base, {waitUntil: 'load'});
    await page.waitForFunction(() => document.title.startsWith('New build: '), {timeout: 10000});
    await waitForText(page, COUNT);
    const caches = await page.evaluate(() => caches.keys());
    assert.equal(caches.length, 1, `one build kept: ${caches}`);
    assert.deepEqual(page.problems, []);
  } finally {
    await page?.close();
    await server.close();
  }
});

test('the single file from a folder: the main menu with the bundled bank, a judged answer, a bank chosen on it', async () => {
  const stick = path.join(work, 'stick');
  fs.mkdirSync(stick);
  const file = path.join(stick, 'myolex.html');
  fs.copyFileSync(path.join(top, 'build-web/myolex.html'), file);
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context, `file://${file}`);
    await waitForText(page, COUNT);
    await waitForText(page, MENU);
    await press(page, 'KeyC');
    await waitForText(page, AREAS);
    await press(page, 'Enter');
    await waitForText(page, ANSWER, {at: [23, 25]});
    await press(page, 'Digit1');
    await waitForText(page, 'SCORE:', {at: [3, 42]});
    // Another bank, chosen with the page's button.
    const bank = buildBank(path.join(top, 'tests/fixtures/one_per_area.csv'), stick, 'one_per_area.dat');
    await (await page.$('#file')).uploadFile(bank);
    await waitForText(page, 'There are Currently 3 Questions in the DataBase');
    // Its policy let its own scripts and WebAssembly run, and nothing else was asked for.
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});
