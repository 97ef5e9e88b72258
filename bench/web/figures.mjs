// Figures of the browser edition, side by side with the terminal edition where there is a
// counterpart: the site's size as a static host serves it, the first frame, key to changed
// cells, CPU at the idle main menu and peak memory. Prints a Markdown table.
//
//   node bench/web/figures.mjs [idle seconds, default 10]
//
// Needs the site (./build.sh web) and tests/web's packages (tests/web/run.sh installs them).
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {spawn, execFileSync} from 'node:child_process';
import {top, nativeDir, serve, launch, openPage, waitForText, tempDir} from '../../tests/web/lib.mjs';
import {makeTestSite} from '../../tests/web/test-site.mjs';
import {TmuxTerminal} from '../../tests/web/terminal.mjs';

const idleSeconds = Number(process.argv[2] || 10);
const MENU = 'Choose one of the Above Selections Please';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const mb = (n) => `${(n / 1048576).toFixed(1)} MB`;
const ms = (n) => `${n.toFixed(1)} ms`;
const rows = [];
const add = (figure, web, terminal = '—', goal = '') => rows.push([figure, web, terminal, goal]);

// The site's size: every file raw, gzip -9 and brotli 11 (what a static host or content network
// sends); the bank tool's module is fetched only when a CSV is opened.
function sizes(files) {
  let raw = 0,
    gz = 0,
    br = 0;
  for (const f of files) {
    const data = fs.readFileSync(f);
    raw += data.length;
    gz += zlib.gzipSync(data, {level: 9}).length;
    br += zlib.brotliCompressSync(data, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11}}).length;
  }
  return {raw, gz, br};
}
// The shipped site is measured; its test build (with the hooks the figures read) is run.
const shippedDir = path.join(top, 'build-web/site');
const siteDir = tempDir();
makeTestSite(shippedDir, siteDir);
const siteFiles = fs.readdirSync(shippedDir).map((f) => path.join(shippedDir, f));
const firstVisit = siteFiles.filter((f) => !path.basename(f).startsWith('myolex-bank'));
const all = sizes(siteFiles);
const first = sizes(firstVisit);
// The terminal edition's counterpart: the program, stripped, and its bank.
const stripped = path.join(tempDir(), 'myolex');
execFileSync('strip', ['-o', stripped, path.join(nativeDir, 'myolex')]);
const term = sizes([stripped, path.join(siteDir, 'Anatomy.dat')]);
fs.rmSync(path.dirname(stripped), {recursive: true, force: true});
add(
  'Site, all files: raw / gzip / brotli',
  `${kb(all.raw)} / ${kb(all.gz)} / ${kb(all.br)}`,
  `myolex (stripped) + Anatomy.dat: ${kb(term.raw)} / ${kb(term.gz)} / ${kb(term.br)}`,
  '≤ 1 MB compressed',
);
add(
  'First visit (no bank tool): raw / gzip / brotli',
  `${kb(first.raw)} / ${kb(first.gz)} / ${kb(first.br)}`,
);

const server = await serve({'/': siteDir});
const browser = await launch([
  '--renderer-process-limit=1',
  '--disable-site-isolation-trials',
  '--disable-features=SpareRendererForSitePerProcess',
]);

// The first frame: from the start of loading to the program's first painted frame, with an
// empty cache each time; and to the main menu (the banner holds the screen for its own time).
const firstFrames = [],
  menus = [];
for (let i = 0; i < 5; ++i) {
  const page = await openPage(browser, null);
  await page.setCacheEnabled(false);
  await page.goto(server.base);
  await page.waitForFunction(() => window.myolexPage.stats.firstFrame > 0);
  firstFrames.push(await page.evaluate(() => window.myolexPage.stats.firstFrame));
  await waitForText(page, MENU);
  menus.push(await page.evaluate(() => performance.now()));
  await page.close();
}

// The terminal edition in a pseudo-terminal: the first byte it writes and the main menu.
async function terminalStart() {
  const dir = tempDir();
  fs.copyFileSync(path.join(siteDir, 'Anatomy.dat'), path.join(dir, 'Anatomy.dat'));
  const script = `
import os, pty, sys, time, select
t0 = time.monotonic()
pid, fd = pty.fork()
if pid == 0:
    os.environ['TERM'] = 'xterm-256color'
    os.execv(sys.argv[1], [sys.argv[1]])
os.set_blocking(fd, False)
import fcntl, termios, struct
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 0, 0))
out, first = b'', None
while b'Choose one of the Above' not in out:
    select.select([fd], [], [], 1)
    try: chunk = os.read(fd, 65536)
    except BlockingIOError: continue
    if first is None: first = time.monotonic()
    out += chunk
print((first - t0) * 1000, (time.monotonic() - t0) * 1000)
os.kill(pid, 9)`;
  const child = spawn('python3', ['-c', script, path.join(nativeDir, 'myolex')], {cwd: dir});
  let text = '';
  child.stdout.on('data', (d) => {
    text += d;
  });
  await new Promise((resolve) => child.on('close', resolve));
  fs.rmSync(dir, {recursive: true, force: true});
  return text.trim().split(' ').map(Number);
}
const termStarts = [];
for (let i = 0; i < 3; ++i) termStarts.push(await terminalStart());
add(
  'First frame after loading starts (median of 5, empty cache)',
  ms(median(firstFrames)),
  `first output ${ms(median(termStarts.map((t) => t[0])))}`,
  '≤ 1 s',
);
add(
  'Main menu after loading starts (banner included)',
  ms(median(menus)),
  ms(median(termStarts.map((t) => t[1]))),
);

// Key to changed cells, at the main menu: R (the instructions) and G (back), 20 times each;
// from the key event to the program's new grid, and to that grid painted.
const page = await openPage(browser, server.base);
await waitForText(page, MENU);
for (let i = 0; i < 20; ++i) {
  await page.keyboard.press('KeyR');
  await waitForText(page, '(C)ontinue Instructions');
  await new Promise((r) => setTimeout(r, 30));
  await page.keyboard.press('KeyG');
  await waitForText(page, MENU);
  await new Promise((r) => setTimeout(r, 30));
}
await new Promise((r) => setTimeout(r, 200));
const keys = (await page.evaluate(() => window.myolexPage.stats.keys)).filter((k) => k.painted);
const toPresent = keys.map((k) => k.present - k.at);
const toPaint = keys.map((k) => k.painted - k.at);
add(
  `Key to changed cells, program's grid (${keys.length} keys): median / p90 / worst`,
  `${ms(median(toPresent))} / ${ms(pct(toPresent, 0.9))} / ${ms(Math.max(...toPresent))}`,
  'see bench/e2e (b)',
  '≤ 16 ms median',
);
add(
  'Key to changed cells, painted: median / p90 / worst',
  `${ms(median(toPaint))} / ${ms(pct(toPaint, 0.9))} / ${ms(Math.max(...toPaint))}`,
);

// CPU of the page's renderer at the idle main menu, and of myolex at the same screen.
const cdp = await page.createCDPSession();
await cdp.send('Performance.enable');
const metric = async (name) =>
  (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
await new Promise((r) => setTimeout(r, 1000));
const presentsBefore = await page.evaluate(() => window.myolexPage.stats.presents);
const cpu0 = await metric('ProcessTime');
await new Promise((r) => setTimeout(r, idleSeconds * 1000));
const cpu1 = await metric('ProcessTime');
const presentsIdle = (await page.evaluate(() => window.myolexPage.stats.presents)) - presentsBefore;

const dir = tempDir();
fs.copyFileSync(path.join(siteDir, 'Anatomy.dat'), path.join(dir, 'Anatomy.dat'));
const terminal = new TmuxTerminal(dir);
await terminal.waitForText(MENU);
const pid = Number(terminal.tmux('display-message', '-p', '-t', 'quiz', '#{pane_pid}').trim());
const ticks = () => {
  const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return Number(f[11]) + Number(f[12]);
};
const t0 = ticks();
await new Promise((r) => setTimeout(r, idleSeconds * 1000));
const t1 = ticks();
const hwm = (p) => Number(fs.readFileSync(`/proc/${p}/status`, 'utf8').match(/VmHWM:\s+(\d+)/)[1]) * 1024;
const termPeak = hwm(pid);
terminal.close();
fs.rmSync(dir, {recursive: true, force: true});
add(
  `CPU at the idle main menu (${idleSeconds} s), % of one core`,
  `${(((cpu1 - cpu0) / idleSeconds) * 100).toFixed(3)}% (renderer; ${presentsIdle} new grids)`,
  `${(((t1 - t0) / 100 / idleSeconds) * 100).toFixed(2)}% (myolex, clock ticks)`,
  '≈ 0',
);

// Peak memory: the renderer process (the only one), the WebAssembly memory within it, the JS heap.
const info = await (await browser.target().createCDPSession()).send('SystemInfo.getProcessInfo');
const renderer = info.processInfo.find((p) => p.type === 'renderer');
const wasm = await page.evaluate(() => window.myolexPage.module().HEAPU8.length);
const heap = (await page.metrics()).JSHeapTotalSize;
add(
  'Peak memory (VmHWM)',
  `renderer ${mb(hwm(renderer.id))} (wasm memory ${mb(wasm)}, JS heap ${mb(heap)})`,
  `myolex ${mb(termPeak)}`,
  'noted',
);

await browser.close();
await server.close();
fs.rmSync(siteDir, {recursive: true, force: true});

console.log(`| figure | browser edition | terminal edition | goal |\n|---|---|---|---|`);
for (const r of rows) console.log(`| ${r.join(' | ')} |`);
