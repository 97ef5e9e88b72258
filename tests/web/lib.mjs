// What the browser tests share: a static server on 127.0.0.1, headless Chromium, and the page's
// screen read as 25 rows of text.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import {execFileSync} from 'node:child_process';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

export const here = path.dirname(fileURLToPath(import.meta.url));
export const top = path.resolve(here, '../..');
// The built site's test build (test-site.mjs makes it of build-web/site), and the native build
// that has myolex and myolex-bank (for fixtures and for the terminal's side of a comparison).
export const siteDir = path.resolve(process.env.MYOLEX_SITE || path.join(top, 'build-web/test-site'));
export const nativeDir = path.resolve(process.env.MYOLEX_NATIVE || path.join(top, 'build-web/host'));
export const shotsDir = path.resolve(process.env.MYOLEX_SHOTS || path.join(top, 'build-web/screenshots'));

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.dat': 'application/octet-stream',
  '.ico': 'image/x-icon',
  '.png': 'image/png',
  '.csv': 'text/csv',
};

// Serves each mount (URL prefix -> folder) on 127.0.0.1 at a free port; requests are logged.
export async function serve(mounts) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    requests.push(url.pathname + url.search);
    const rel = decodeURIComponent(url.pathname);
    const prefix = Object.keys(mounts)
      .sort((a, b) => b.length - a.length)
      .find((p) => rel.startsWith(p));
    const dir = prefix && path.resolve(mounts[prefix]);
    const file =
      dir &&
      path.resolve(dir, '.' + path.sep + rel.slice(prefix.length) + (rel.endsWith('/') ? 'index.html' : ''));
    if (!file || !file.startsWith(dir + path.sep)) return res.writeHead(403).end();
    fs.readFile(file, (err, data) => {
      if (err) return res.writeHead(404).end('not found');
      res.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      res.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}/`;
  return {base, requests, close: () => new Promise((resolve) => server.close(resolve))};
}

// Chromium will not start as root without --no-sandbox; any other user keeps its sandbox.
export const chromiumArgs = [
  ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
  '--disable-gpu',
  '--disable-dev-shm-usage',
  '--no-first-run',
  '--no-default-browser-check',
  '--font-render-hinting=none',
];

export function launch(extraArgs = []) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/lib/chromium/chromium',
    headless: true,
    args: [...chromiumArgs, ...extraArgs],
  });
}

// A new page that records what goes wrong in it (errors, refused requests, CSP reports, dialogs).
export async function openPage(browser, url, {viewport = {width: 1000, height: 640}} = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const problems = [];
  page.on('pageerror', (e) => problems.push(`pageerror: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console: ${m.text()}`);
  });
  page.on('requestfailed', (r) => problems.push(`requestfailed: ${r.url()}`));
  page.on('dialog', (d) => {
    problems.push(`dialog: ${d.message()}`);
    d.dismiss();
  });
  page.problems = problems;
  if (url) await page.goto(url, {waitUntil: 'load'});
  return page;
}

// The screens the page is tried on: a phone upright and turned (touch), and a desktop.
export const devices = {
  upright: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  sideways: {
    width: 844,
    height: 390,
    deviceScaleFactor: 3,
    isMobile: true,
    hasTouch: true,
    isLandscape: true,
  },
  desktop: {width: 1280, height: 800},
};

// A new page as on one of the devices, at url.
export async function openOn(browser, device, url) {
  const page = await openPage(browser, null, {viewport: devices[device]});
  if (devices[device].isMobile) await page.emulate({viewport: devices[device], userAgent: ''});
  if (url) await page.goto(url, {waitUntil: 'load'});
  return page;
}

// How wide the page is once its window is width x height CSS pixels and the grid has been
// fitted to it (until then a phone's browser may widen the window to hold the old grid).
export async function pageWidthAt(page, width, height) {
  await page.setViewport({...page.viewport(), width, height});
  await page.waitForFunction(
    (width) => innerWidth === width && document.getElementById('grid').getBoundingClientRect().width <= width,
    {timeout: 3000},
    width,
  );
  return page.evaluate(() => document.documentElement.scrollWidth);
}

// What axe-core (the copy in node_modules) finds wrong on the page as it stands: "id: target"
// lines, none when it finds nothing.
export async function axeViolations(page) {
  if (!(await page.evaluate(() => !!window.axe))) {
    // Evaluated, not added as a script: the page's policy runs only its own scripts.
    await page.evaluate(fs.readFileSync(path.join(here, 'node_modules/axe-core/axe.min.js'), 'utf8'));
  }
  const result = await page.evaluate(() => window.axe.run(document, {resultTypes: ['violations']}));
  return result.violations.flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')}`));
}

// The page's 25 rows as they stand, read from the page's text.
export function rows(page) {
  return page.evaluate(() => [...document.querySelectorAll('#rows .row')].map((r) => r.innerText));
}

// Waits until some row holds text (or a row starting at col holds it, when at is given).
export async function waitForText(page, text, {at = null, timeout = 20000} = {}) {
  try {
    await page.waitForFunction(
      (text, at) => {
        const rows = [...document.querySelectorAll('#rows .row')].map((r) => r.textContent);
        if (!at) return rows.some((r) => r.includes(text));
        return rows[at[0] - 1].startsWith(text, at[1] - 1);
      },
      {timeout, polling: 'mutation'},
      text,
      at,
    );
  } catch (e) {
    const said = await page.evaluate(() =>
      [
        document.getElementById('status').textContent,
        ...[...document.querySelectorAll('#faults li')].map((li) => li.textContent),
      ].join('\n'),
    );
    throw new Error(
      `"${text}" did not appear${at ? ` at ${at}` : ''}; the screen:\n${(await rows(page)).join('\n')}\n${said}`,
    );
  }
}

export async function waitForNoText(page, text, timeout = 10000) {
  await page.waitForFunction(
    (text) => ![...document.querySelectorAll('#rows .row')].some((r) => r.textContent.includes(text)),
    {timeout, polling: 'mutation'},
    text,
  );
}

// The row and column (1-based) where text starts on the page's screen.
export async function find(page, text) {
  const all = await rows(page);
  for (let r = 0; r < all.length; ++r) {
    const c = all[r].indexOf(text);
    if (c >= 0) return {row: r + 1, col: c + 1};
  }
  return null;
}

// Clicks a cell of the grid (1-based) with the mouse: press, then release.
export async function clickCell(page, row, col) {
  const box = await (await page.$('#grid')).boundingBox();
  const x = box.x + ((col - 0.5) / 80) * box.width;
  const y = box.y + ((row - 0.5) / 25) * box.height;
  await page.mouse.click(x, y);
}

// A question bank built from a CSV by our own tool, in a folder of its own.
export function buildBank(csvPath, outDir, name) {
  fs.mkdirSync(outDir, {recursive: true});
  const out = path.join(outDir, name);
  execFileSync(path.join(nativeDir, 'myolex-bank'), ['build', csvPath, '-o', out]);
  return out;
}

export function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'myolex-web-'));
}

// The built site served at / with the one-question-per-area fixture built into /t/one_per_area.dat,
// and a browser; close() ends both and removes the fixture's folder.
export async function startSite() {
  if (!fs.existsSync(path.join(siteDir, 'myolex.wasm'))) {
    throw new Error(`no site in ${siteDir}: run ./build.sh web, then tests/web/run.sh`);
  }
  const work = tempDir();
  buildBank(path.join(top, 'tests/fixtures/one_per_area.csv'), work, 'one_per_area.dat');
  const server = await serve({'/': siteDir, '/t/': work});
  const browser = await launch();
  const close = async () => {
    await browser.close();
    await server.close();
    fs.rmSync(work, {recursive: true, force: true});
  };
  return {server, browser, work, close};
}

// The screens' own texts the browser tests wait for.
export const MENU = 'Choose one of the Above Selections Please';
export const AREAS = 'Please Choose One of The Following Actions';
export const ANSWER = 'Which is the Correct Answer ?';
export const END = 'Press Space Bar To Continue....';

// Types the keys one after another.
export const press = async (page, ...keys) => {
  for (const k of keys) await page.keyboard.press(k);
};
