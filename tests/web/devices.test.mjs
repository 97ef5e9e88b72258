// The built site on a phone turned sideways (by touch) and on a desktop (by keys), one study
// test of one answer through each screen: taps beside a button and on an answer's rows, what
// the live region reads, the end of a test of N answers, and axe-core's findings at the main
// menu, a question, a verdict, the end screen and the study summary. Each run has a browser
// context of its own, so that each starts with no history. A screenshot of the phone's question
// goes to build-web/screenshots/.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  shotsDir,
  startSite,
  openOn,
  pageWidthAt,
  rows,
  waitForText,
  find,
  axeViolations,
  MENU,
  AREAS,
  ANSWER,
  END,
  press,
} from './lib.mjs';

const RIGHT = 'Infraglenoid tubercle of the scapula';

let site, server, browser;

before(async () => {
  site = await startSite();
  ({server, browser} = site);
  fs.mkdirSync(shotsDir, {recursive: true});
});

after(() => site?.close());

const live = (page) => page.$eval('#live', (l) => l.textContent);
// Waits until the live region has read text.
async function heard(page, text) {
  try {
    await page.waitForFunction(
      (text) => document.getElementById('live').textContent.includes(text),
      {timeout: 5000},
      text,
    );
  } catch (e) {
    throw new Error(`"${text}" was not heard; the live region:\n${await live(page)}`);
  }
}

// The middle of a cell of the grid (1-based), in CSS pixels of the page, and y across its height.
async function cellPoint(page, row, col, y = 0.5) {
  const box = await (await page.$('#grid')).boundingBox();
  return [box.x + ((col - 0.5) / 80) * box.width, box.y + ((row - 1 + y) / 25) * box.height];
}

async function noViolations(page, where) {
  assert.deepEqual(await axeViolations(page), [], where);
}

// One study test of one answer, by touch (taps) or by keys, then the end screen and the summary.
async function journey(page, touch) {
  await waitForText(page, MENU);
  await noViolations(page, 'the main menu');
  await press(page, 'KeyC');
  await waitForText(page, AREAS);
  if (touch) {
    // One row below the button, near the cell's bottom: still the button.
    const button = await find(page, '< Upper Extremity O&I >');
    await page.touchscreen.tap(...(await cellPoint(page, button.row + 1, button.col + 4, 0.8)));
  } else {
    await press(page, 'Tab', 'Enter');
  }
  await waitForText(page, 'Question Number: #80', {at: [1, 1]});
  await waitForText(page, ANSWER, {at: [23, 25]});
  // The question and its answers, numbered as the digits that choose them.
  const screen = await rows(page);
  const answers = [7, 10, 13, 16, 19].map((r) => screen[r - 1].trim());
  await heard(page, ANSWER);
  assert.equal(
    await live(page),
    [
      'Question Number: #80 Press "S"To Skip this Question',
      'What is the origin of the long head of the triceps brachii muscle?',
      ...answers.map((a, i) => `${i + 1}: ${a}`),
      ANSWER,
    ].join('\n'),
  );
  await noViolations(page, 'a question');
  const place = answers.indexOf(RIGHT) + 1;
  if (touch) {
    await page.screenshot({path: path.join(shotsDir, 'phone-question.png')});
    // The answer's second row, blank: a tap there types its digit.
    await page.touchscreen.tap(...(await cellPoint(page, 7 + 3 * (place - 1) + 1, 30)));
  } else {
    await press(page, `Digit${place}`);
  }
  await waitForText(page, 'SCORE:  100% OF  1 QUESTIONS.', {at: [3, 42]});
  await heard(page, 'SCORE: 100% OF 1 QUESTIONS.');
  const verdict = (await live(page)).split('\n');
  assert.equal(verdict[1], 'SCORE: 100% OF 1 QUESTIONS.');
  assert.equal(verdict[2], `The correct answer is ${place}: ${RIGHT}`);
  assert.ok(verdict[0].length > 3 && !/[\u2500-\u25a0]/.test(verdict[0]), verdict[0]);
  await noViolations(page, 'a verdict');
  // questions=1: the test is over, its score said before the areas are offered again.
  await press(page, 'Space');
  await waitForText(page, 'This test is over.');
  await waitForText(page, 'Your score: 1 of 1 right (100%)');
  assert.ok(!(await rows(page)).some((r) => r.includes(AREAS)));
  await heard(page, 'Your score: 1 of 1 right (100%)');
  await press(page, 'Enter');
  await waitForText(page, AREAS);
  // The end screen: its words read, not its border of blocks nor its clock's ticks.
  await press(page, 'Escape');
  await waitForText(page, AREAS);
  await press(page, 'Enter');
  await waitForText(page, ANSWER, {at: [23, 25]});
  await press(page, 'Escape');
  await waitForText(page, MENU);
  await press(page, 'KeyE');
  // The score first, on its own; then the panels, which the border's blocks grow around.
  await heard(page, 'Your Score Was: 1 Correct out of 2 Questions or 50 %');
  await waitForText(page, END, {at: [25, 24]});
  await heard(page, 'Tarnwick Software');
  const said = await live(page);
  assert.doesNotMatch(said, /[\u2500-\u25a0]/);
  assert.equal(said.split('\n')[0], 'Tarnwick Software MedStudy Tutorials');
  const clock = (await rows(page))[10];
  await page.waitForFunction(
    (was) => document.querySelectorAll('#rows .row')[10].textContent !== was,
    {timeout: 3000, polling: 'mutation'},
    clock,
  );
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(await live(page), said, 'the clock ticked unheard');
  await noViolations(page, 'the end screen');
  await press(page, 'Space');
  await page.waitForFunction(() => !document.getElementById('summary').hidden);
  assert.ok(
    (await page.$eval('#summary', (s) => s.getBoundingClientRect().height)) > 0,
    'the summary in sight',
  );
  await noViolations(page, 'the study summary');
}

test("a phone turned sideways: a tap beside a button or on an answer's rows, the live region, the test's end and axe", async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await openOn(
      context,
      'sideways',
      `${server.base}?study&questions=1&bank=t/one_per_area.dat`,
    );
    await journey(page, true);
    // After the summary, at any width from 320 pixels, nothing is wider than the window.
    for (const width of [320, 390, 844]) {
      const wide = await pageWidthAt(page, width, 600);
      assert.ok(wide <= width, `${wide} > ${width}`);
    }
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test("a desktop: the same screens by keys, the live region, the test's end and axe", async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await openOn(context, 'desktop', `${server.base}?study&questions=1&bank=t/one_per_area.dat`);
    await journey(page, false);
    // A mouse is exact: a click one row below a button is not on it.
    await page.click('#restart');
    await waitForText(page, MENU);
    await press(page, 'KeyC');
    await waitForText(page, AREAS);
    const button = await find(page, '< Upper Extremity O&I >');
    await page.mouse.click(...(await cellPoint(page, button.row + 1, button.col + 4)));
    await new Promise((r) => setTimeout(r, 300));
    assert.ok((await rows(page)).some((r) => r.includes(AREAS)));
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});
