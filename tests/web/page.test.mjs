// The page on its own, over a stand-in for the program (fake/): painting, text rows, keys the
// browser must not act on, cells of the mouse, the bank from the address, files, the end.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {here, top, serve, launch, openPage, openOn, pageWidthAt, rows, waitForText, tempDir} from './lib.mjs';
import {makeTestSite} from './test-site.mjs';

let site, server, other, browser;

before(async () => {
  // The page's own files with the stand-in modules and a bank that is only a header.
  site = tempDir();
  makeTestSite(path.join(top, 'web'), site);
  for (const f of ['myolex.js', 'myolex-bank.js'])
    fs.copyFileSync(path.join(here, 'fake', f), path.join(site, f));
  const header = Buffer.alloc(100);
  header.write('SQLite format 3\0');
  fs.writeFileSync(path.join(site, 'Anatomy.dat'), header);
  fs.writeFileSync(path.join(site, 'other.dat'), Buffer.concat([header, Buffer.alloc(23)]));
  // A database, but of another kind: the stand-in refuses it when asked to check it.
  fs.writeFileSync(path.join(site, 'other-kind.dat'), Buffer.concat([header, Buffer.from('OTHER')]));
  server = await serve({'/': site});
  other = await serve({'/': site}); // another origin: same files, another port
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
  await other?.close();
  fs.rmSync(site, {recursive: true, force: true});
});

test("the grid is painted and its rows are the page's text", async () => {
  const page = await openPage(browser, server.base);
  await waitForText(page, 'FAKE cwd /work bank 100 bytes', {at: [1, 1]});
  const r = await rows(page);
  assert.equal(r.length, 25);
  assert.ok(r.every((row) => [...row].length === 80));
  assert.equal(r[2].slice(9, 31), '╔' + '═'.repeat(20) + '╗');
  assert.equal(r[3].slice(9, 32), '║ Blink' + ' '.repeat(14) + '║░');
  // document.body.innerText holds the rows as they stand.
  assert.ok((await page.evaluate(() => document.body.innerText)).includes(r[2].trim()));
  // Painted: the frame's colour in a cell of the frame, the background elsewhere, and the two
  // rows of a double vertical frame line join with no gap (the same pixels at a row's bottom
  // and the next row's top).
  const px = await page.evaluate(() => {
    const c = document.getElementById('grid');
    const ctx = c.getContext('2d');
    const w = c.width / 80,
      h = c.height / 25;
    const at = (x, y) => [...ctx.getImageData(Math.floor(x), Math.floor(y), 1, 1).data].slice(0, 3).join(',');
    const column = (col, row) => {
      // the colours across a cell at its bottom and its top
      const out = [[], []];
      for (let x = 0; x < w; ++x) {
        out[0].push(at((col - 1) * w + x, row * h - 1));
        out[1].push(at((col - 1) * w + x, row * h));
      }
      return out;
    };
    return {join: column(10, 4), back: at(50 * w, 15 * h), block: at(15 * w + 2, 5.5 * h)};
  });
  // The blinking word is shown and hidden in turn.
  const yellow = await page.evaluate(async () => {
    const c = document.getElementById('grid');
    const w = c.width / 80,
      h = c.height / 25;
    const seen = [];
    for (let i = 0; i < 8; ++i) {
      const data = c.getContext('2d').getImageData(11 * w, 3 * h, w, h).data;
      let n = 0;
      for (let p = 0; p < data.length; p += 4)
        if (data[p] === 255 && data[p + 1] === 255 && data[p + 2] === 85) ++n;
      seen.push(n);
      await new Promise((r) => setTimeout(r, 150));
    }
    return seen;
  });
  assert.ok(yellow.some((n) => n > 0) && yellow.some((n) => n === 0), String(yellow));
  assert.deepEqual(px.join[0], px.join[1]);
  assert.ok(px.join[0].includes('255,255,255'), px.join[0].join(' '));
  assert.equal(px.back, '0,0,170');
  assert.equal(px.block, '85,85,85');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('keys reach the program, and the browser does not act on the ones it takes', async () => {
  const page = await openPage(browser, server.base);
  await waitForText(page, 'FAKE');
  // Each key: what the program got, and whether the browser was kept from acting on it.
  await page.evaluate(() => {
    window.prevented = [];
    document.addEventListener('keydown', (e) => window.prevented.push(e.defaultPrevented), {capture: false});
  });
  const cases = [
    {press: 'Tab', got: 'key Tab 000', prevented: true},
    {press: 'Space', got: 'key Space 000', prevented: true},
    {press: 'F1', got: 'key F1 000', prevented: true},
    {press: 'KeyC', got: 'key c 000', prevented: true},
    {press: 'Enter', got: 'key Enter 000', prevented: true},
    {press: 'Escape', got: 'key Escape 000', prevented: true},
  ];
  for (const c of cases) {
    await page.keyboard.press(c.press);
    await waitForText(page, c.got, {at: [10, 1]});
  }
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  await waitForText(page, 'key Tab 100', {at: [10, 1]});
  // A key the program does not take is left to the browser, and so is Ctrl with a character.
  await page.keyboard.press('F13');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyF');
  await page.keyboard.up('Control');
  const prevented = await page.evaluate(() => window.prevented);
  assert.deepEqual(
    prevented.filter((p, i) => i < cases.length),
    cases.map((c) => c.prevented),
  );
  assert.equal((await rows(page))[9].trim(), 'key Tab 100');
  assert.deepEqual(prevented.slice(-2), [false, false]);
  // The focus stayed on the screen through Tab and Shift+Tab.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  // With nothing in focus, keys still reach the program.
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('KeyR');
  await waitForText(page, 'key r 000', {at: [10, 1]});
  // Option+letter or digit on a Mac types another character, or starts one: the physical key
  // counts. A letter the layout gives with Alt stays that letter.
  const macOption = [
    {key: 'å', code: 'KeyA', shiftKey: false, got: 'key a 001'},
    {key: 'Å', code: 'KeyA', shiftKey: true, got: 'key A 101'},
    {key: 'Dead', code: 'KeyU', shiftKey: false, got: 'key u 001'},
    {key: '¡', code: 'Digit1', shiftKey: false, got: 'key 1 001'},
    {key: 'q', code: 'KeyA', shiftKey: false, got: 'key q 001'},
  ];
  for (const c of macOption) {
    await page.$eval(
      '#screen',
      (el, c) =>
        el.dispatchEvent(
          new KeyboardEvent('keydown', {
            key: c.key,
            code: c.code,
            shiftKey: c.shiftKey,
            altKey: true,
            bubbles: true,
            cancelable: true,
          }),
        ),
      c,
    );
    await waitForText(page, c.got, {at: [10, 1]});
  }
  await page.close();
});

test('the mouse is reported in cells: press, held motion, release; a tap is a click', async () => {
  const page = await openPage(browser, server.base);
  await waitForText(page, 'FAKE');
  const box = await (await page.$('#grid')).boundingBox();
  const at = (row, col) => [box.x + ((col - 0.5) / 80) * box.width, box.y + ((row - 0.5) / 25) * box.height];
  await page.mouse.move(...at(14, 30));
  await page.mouse.down();
  await waitForText(page, 'mouse 14 30 10', {at: [11, 1]});
  await page.mouse.move(...at(20, 79), {steps: 3});
  await waitForText(page, 'mouse 20 79 10', {at: [11, 1]});
  await page.mouse.move(box.x + box.width + 50, box.y + box.height + 50); // held outside the grid
  await waitForText(page, 'mouse 25 80 10', {at: [11, 1]});
  await page.mouse.up();
  await waitForText(page, 'mouse 25 80 00', {at: [11, 1]});
  await page.mouse.move(...at(1, 1));
  await page.mouse.down({button: 'right'});
  await waitForText(page, 'mouse 1 1 01', {at: [11, 1]});
  await page.mouse.up({button: 'right'});
  // A touch: a press and a release at one cell.
  await page.touchscreen.tap(...at(5, 5));
  await waitForText(page, 'mouse 5 5 00', {at: [11, 1]});
  const seen = await page.evaluate(() => window.myolexPage.stats.presents);
  assert.ok(seen >= 6);
  await page.close();
});

test('on-screen keys send their keys, shown on touch devices and on request', async () => {
  const page = await openPage(browser, null);
  await page.emulate({viewport: {width: 800, height: 600, hasTouch: true, isMobile: true}, userAgent: ''});
  await page.goto(server.base);
  await waitForText(page, 'FAKE');
  assert.equal(await page.$eval('#keys', (k) => k.hidden), false);
  const labels = await page.$$eval('#keys button', (b) => b.map((x) => x.textContent));
  assert.deepEqual(labels, ['1', '2', '3', '4', '5', 'S', 'Esc', 'Space', 'Enter', 'Tab', 'C', 'R', 'E']);
  await page.tap('#keys button[data-key="s"]');
  await waitForText(page, 'key s 000', {at: [10, 1]});
  await page.tap('#keys button[data-key=" "]');
  await waitForText(page, 'key Space 000', {at: [10, 1]});
  // The grid still fits above them in whole cells.
  const fit = await page.evaluate(() => {
    const g = document.getElementById('grid').getBoundingClientRect();
    const k = document.getElementById('keys').getBoundingClientRect();
    const c = document.getElementById('grid');
    return {gridBottom: g.bottom, keysTop: k.top, w: c.width % 80, h: c.height % 25, width: g.width};
  });
  assert.ok(fit.gridBottom <= fit.keysTop, JSON.stringify(fit));
  assert.deepEqual([fit.w, fit.h], [0, 0]);
  assert.ok(fit.width <= 800);
  await page.close();
  const desk = await openPage(browser, server.base);
  await waitForText(desk, 'FAKE');
  assert.equal(await desk.$eval('#keys', (k) => k.hidden), true);
  await desk.click('#keys-toggle');
  assert.equal(await desk.$eval('#keys', (k) => k.hidden), false);
  await desk.close();
});

test('the grid scales with the window in whole cells', async () => {
  const page = await openPage(browser, server.base, {viewport: {width: 1600, height: 1000}});
  await waitForText(page, 'FAKE');
  const size = () =>
    page.evaluate(() => {
      const c = document.getElementById('grid');
      return [c.width / 80, c.height / 25, c.getBoundingClientRect().width];
    });
  const [w1, h1, css1] = await size();
  assert.ok(Number.isInteger(w1) && Number.isInteger(h1));
  await page.setViewport({width: 700, height: 500});
  await page.waitForFunction((w) => document.getElementById('grid').width / 80 < w, {}, w1);
  const [w2, h2, css2] = await size();
  assert.ok(Number.isInteger(w2) && Number.isInteger(h2) && h2 < h1 && css2 <= 700 && css2 < css1);
  await page.close();
});

test('a bank named in the address is opened from this site only', async () => {
  const page = await openPage(browser, `${server.base}?bank=other.dat`);
  await waitForText(page, 'bank 123 bytes');
  await page.close();
  const before = other.requests.length;
  const away = await openPage(browser, `${server.base}?bank=${encodeURIComponent(other.base + 'other.dat')}`);
  await away.waitForFunction(() =>
    document.getElementById('status').textContent.includes('not on this site'),
  );
  assert.equal(other.requests.length, before);
  assert.ok(!(await rows(away))[0].includes('FAKE'));
  await away.close();
  const missing = await openPage(browser, `${server.base}?bank=nothing.dat`);
  await missing.waitForFunction(() =>
    document.getElementById('status').textContent.includes('could not be loaded (HTTP 404)'),
  );
  await missing.close();
  // A broken percent escape is named like any other bad address, not left as a blank page.
  const broken = await openPage(browser, `${server.base}?bank=%ZZ.dat`);
  await broken.waitForFunction(() => document.getElementById('status').textContent);
  assert.equal(
    await broken.$eval('#status', (s) => s.textContent),
    'The question bank %ZZ.dat is not a valid ' +
      'address (a "%" must be followed by two hex digits). Open a bank with the button below.',
  );
  assert.deepEqual(broken.problems, []);
  await broken.close();
});

test('a chosen file: a bank starts the program on it; questions are made into one or their faults are listed', async () => {
  const page = await openPage(browser, server.base);
  await waitForText(page, 'bank 100 bytes');
  const dir = tempDir();
  const file = (name, content) => {
    fs.writeFileSync(path.join(dir, name), content);
    return path.join(dir, name);
  };
  const input = await page.$('#file');
  await input.uploadFile(path.join(site, 'other.dat'));
  await waitForText(page, 'bank 123 bytes');
  // A database the program cannot take is checked first: the running quiz is kept, and the
  // message names the file as the user knows it.
  await input.uploadFile(path.join(site, 'other-kind.dat'));
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('other-kind.dat'));
  assert.equal(
    await page.$eval('#status', (s) => s.textContent),
    'other-kind.dat is not a question bank Myolex can open: other-kind.dat: the table "AnatDat" is missing',
  );
  assert.equal(await page.evaluate(() => window.myolexPage.stats.instance), 2);
  await page.keyboard.press('KeyC');
  await waitForText(page, 'key c 000', {at: [10, 1]});
  assert.ok((await rows(page))[0].includes('bank 123 bytes'));
  // Faults are shown line by line as text: markup in them stays characters.
  await input.uploadFile(
    file('bad.csv', 'QNUM,QUEST,AN1,AN2,AN3,AN4,AN5\n#1,<b>x</b>,a,b,c,d,e\n#2,q,a,b,c,d,e\n'),
  );
  await page.waitForFunction(() => document.querySelectorAll('#faults li').length === 3);
  const faults = await page.$$eval('#faults li', (l) => l.map((x) => x.textContent));
  assert.equal(faults[0], 'bad.csv:2: no answer starts with "*" in #1');
  assert.equal(await page.$('#faults b'), null);
  assert.match(
    await page.$eval('#status', (s) => s.textContent),
    /bad\.csv was not made into a question bank/,
  );
  await input.uploadFile(file('good.csv', 'QNUM,QUEST,AN1,AN2,AN3,AN4,AN5\n#1,q,*a,b,c,d,e\n'));
  await waitForText(page, 'bank 66 bytes');
  assert.equal(await page.$$eval('#faults li', (l) => l.length), 0);
  // Questions in any other format go to the bank tool too, whatever the file's name; a
  // spreadsheet's own file is told so in the page's words.
  await input.uploadFile(file('moodle.gift', '::#1::q {=*a ~b ~c ~d ~e}\n'));
  await waitForText(page, 'bank 65 bytes');
  await input.uploadFile(file('class.xlsx', 'PK\x03\x04 and the rest of a workbook'));
  await page.waitForFunction(() =>
    document
      .getElementById('status')
      .textContent.includes(
        "class.xlsx is a spreadsheet's own file (or another document), not its questions: save the sheet as CSV UTF-8",
      ),
  );
  fs.rmSync(dir, {recursive: true});
  await page.close();
});

test('when the program ends the page says so, dims the screen and starts it again by the button, Space or Enter', async () => {
  const page = await openPage(browser, server.base);
  await waitForText(page, 'FAKE');
  const endedLook = () =>
    page.evaluate(() => ({
      focus: document.activeElement.id,
      dim: getComputedStyle(document.getElementById('grid')).opacity,
      restart: !document.getElementById('restart').hidden,
    }));
  await page.keyboard.press('KeyE');
  await page.waitForFunction(() => document.getElementById('status').textContent === 'Myolex has ended.');
  assert.deepEqual(await endedLook(), {focus: 'restart', dim: '0.35', restart: true});
  // The restart button lies over the screen, in sight whatever the page's layout.
  const over = await page.evaluate(() => {
    const g = document.getElementById('grid').getBoundingClientRect();
    const b = document.getElementById('restart').getBoundingClientRect();
    return b.top >= g.top && b.bottom <= g.bottom && b.left >= g.left && b.right <= g.right;
  });
  assert.ok(over);
  await page.click('#restart');
  await page.waitForFunction(() => window.myolexPage.stats.instance === 2);
  await waitForText(page, 'FAKE');
  assert.deepEqual(await endedLook(), {focus: 'screen', dim: '1', restart: false});
  // Space with the screen in focus and Enter with nothing in focus start it again too.
  for (const [key, instance] of [
    ['Space', 3],
    ['Enter', 4],
  ]) {
    await page.keyboard.press('KeyE');
    await page.waitForFunction(() => !document.getElementById('restart').hidden);
    if (key === 'Space') await page.focus('#screen');
    else await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press(key);
    await page.waitForFunction((n) => window.myolexPage.stats.instance === n, {timeout: 3000}, instance);
    await waitForText(page, 'FAKE');
  }
  assert.equal(await page.$eval('#restart', (b) => b.hidden), true);
  await page.keyboard.press('KeyX');
  await page.waitForFunction(
    () =>
      document.getElementById('status').textContent ===
      'Myolex has ended: Anatomy.dat: file is not a database',
  );
  await page.close();
  // The program's bank is Anatomy.dat in the page; its messages name the user's file.
  const named = await openPage(browser, `${server.base}?bank=other.dat`);
  await waitForText(named, 'FAKE');
  await named.keyboard.press('KeyX');
  await named.waitForFunction(
    () =>
      document.getElementById('status').textContent === 'Myolex has ended: other.dat: file is not a database',
  );
  await named.close();
});

test('changed rows are read out politely, clock ticks are not', async () => {
  const page = await openPage(browser, server.base);
  await waitForText(page, 'FAKE');
  assert.equal(await page.$eval('#live', (l) => l.getAttribute('aria-live')), 'polite');
  await page.waitForFunction(() => document.getElementById('live').textContent.startsWith('FAKE'));
  await page.keyboard.press('Digit1');
  await page.waitForFunction(() => document.getElementById('live').textContent === 'key 1 000');
  await page.keyboard.press('Digit2'); // "key 2 000": only a digit changed, as a clock ticks
  await waitForText(page, 'key 2 000');
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(await page.$eval('#live', (l) => l.textContent), 'key 1 000');
  await page.close();
});

// The grid's box in CSS pixels, the window's size, how wide the page is, and what shows of the
// rest: the "turn your phone" line, the panel's button and the panel.
const layout = (page) =>
  page.evaluate(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect();
    const shown = (id) => box(id).width > 0 && box(id).height > 0;
    const g = box('grid');
    return {
      grid: {top: g.top, left: g.left, width: g.width, height: g.height, row: g.height / 25},
      window: {width: innerWidth, height: innerHeight},
      pageWidth: document.documentElement.scrollWidth,
      turn: shown('turn'),
      more: shown('more') ? [box('more').width, box('more').height] : null,
      below: shown('below'),
      fullscreen: !document.getElementById('fullscreen').hidden,
    };
  });

test('on a phone turned sideways the grid fills the window, the rest behind one small button; upright the page asks to turn it', async () => {
  const page = await openOn(browser, 'sideways', server.base);
  await waitForText(page, 'FAKE');
  let l = await layout(page);
  assert.ok(
    l.grid.height >= 0.95 * l.window.height || l.grid.width >= 0.95 * l.window.width,
    JSON.stringify(l),
  );
  assert.ok(
    l.grid.row >= 15 && l.grid.top >= 0 && l.grid.top + l.grid.height <= l.window.height,
    JSON.stringify(l),
  );
  assert.deepEqual([l.turn, l.below, l.more], [false, false, [44, 44]]);
  // The button opens the panel: the keys, the files, the help, full screen.
  await page.tap('#more');
  l = await layout(page);
  assert.equal(l.below, true);
  assert.equal(await page.$eval('#more', (b) => b.getAttribute('aria-expanded')), 'true');
  assert.equal(l.fullscreen, true);
  // The on-screen keys stay a finger's size, and work.
  const keys = await page.$$eval('#keys button', (bs) => bs.map((b) => [b.offsetWidth, b.offsetHeight]));
  assert.ok(keys.length && keys.every(([w, h]) => w >= 44 && h >= 44), JSON.stringify(keys));
  await page.tap('#keys button[data-key="1"]');
  await waitForText(page, 'key 1 000', {at: [10, 1]});
  await page.tap('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === document.documentElement, {timeout: 3000});
  await page.evaluate(() => document.exitFullscreen());
  await page.close();

  const upright = await openOn(browser, 'upright', server.base);
  await waitForText(upright, 'FAKE');
  l = await layout(upright);
  assert.deepEqual([l.turn, l.below, l.more], [true, true, null]);
  assert.ok(
    l.grid.left >= 0 && l.grid.left + l.grid.width <= l.window.width && l.pageWidth <= l.window.width,
    JSON.stringify(l),
  );
  const sizes = await upright.$$eval('#keys button', (bs) => bs.map((b) => [b.offsetWidth, b.offsetHeight]));
  assert.ok(
    sizes.every(([w, h]) => w >= 44 && h >= 44),
    JSON.stringify(sizes),
  );
  await upright.tap('#keys button[data-key="Enter"]');
  await waitForText(upright, 'key Enter 000', {at: [10, 1]});
  await upright.close();

  const desk = await openOn(browser, 'desktop', server.base);
  await waitForText(desk, 'FAKE');
  l = await layout(desk);
  assert.deepEqual([l.turn, l.below, l.more], [false, true, null]);
  await desk.close();
});

test('a pinch on the grid zooms the page', async () => {
  const page = await openOn(browser, 'sideways', server.base);
  await waitForText(page, 'FAKE');
  const box = await (await page.$('#grid')).boundingBox();
  const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  // Two fingers on the grid, moved apart.
  const cdp = await page.createCDPSession();
  const fingers = (d) => [
    {x: x - d, y, id: 1},
    {x: x + d, y, id: 2},
  ];
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: fingers(20)});
  for (let d = 30; d <= 150; d += 10) {
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: fingers(d)});
  }
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await page.waitForFunction(() => window.visualViewport.scale > 1.5, {timeout: 3000});
  await page.close();
});

test('nothing is wider than the window from 320 pixels, a very long bank name wrapping', async () => {
  const name = 'n'.repeat(10000) + '.dat';
  const page = await openOn(browser, 'upright', `${server.base}?bank=${name}`);
  await page.waitForFunction(() =>
    document.getElementById('status').textContent.includes('could not be loaded'),
  );
  for (const width of [320, 390, 844]) {
    const wide = await pageWidthAt(page, width, 700);
    assert.ok(wide <= width, `${wide} > ${width}`);
  }
  await page.close();
});
