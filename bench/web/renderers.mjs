// Canvas or a grid of elements for the page's screen: both draw the same screens (a framed,
// shaded, blocky screen; every cell changed; one row changed) and are measured for the time a
// change takes to reach the screen and for gaps between rows in frames and blocks.
//
//   node bench/web/renderers.mjs
//
// The canvas is the page's own renderer (web/screen.js); the element grid is the plain
// alternative: a row of spans per run of one attribute, the text in the page's monospace font.
import fs from 'node:fs';
import path from 'node:path';
import {top, serve, launch, openPage, tempDir} from '../../tests/web/lib.mjs';
/* global bench -- window.bench, which bench.js sets in the page */

const dir = tempDir();
for (const f of ['cp437.js', 'screen.js']) fs.copyFileSync(path.join(top, 'web', f), path.join(dir, f));
fs.writeFileSync(
  path.join(dir, 'index.html'),
  `<!doctype html><meta charset="utf-8">
<style>
body { margin: 0; background: #000; }
#dom { display: inline-block; font-family: "DejaVu Sans Mono", monospace; white-space: pre; font-size: 16px; line-height: 18px; }
#dom div { height: 18px; }
#canvas-box { position: relative; } #rows { position: absolute; left: 0; top: 0; color: transparent; white-space: pre; }
</style>
<div id="canvas-box"><canvas id="grid"></canvas><div id="rows"></div></div><div id="live"></div>
<div id="dom"></div>
<script type="module" src="bench.js"></script>`,
);
fs.writeFileSync(
  path.join(dir, 'bench.js'),
  `
import {CP437} from './cp437.js';
import {PC_COLOURS, Screen} from './screen.js';
// A screen of frames, shades and blocks, in colours; "seed" shifts what stands in each cell.
function screenCells(seed) {
  const cells = new Uint8Array(4000);
  const codes = [201, 205, 187, 186, 200, 188, 219, 178, 177, 176, 196, 179, 65, 66, 220, 223];
  for (let i = 0; i < 2000; ++i) {
    cells[i * 2] = codes[(i + seed) % codes.length];
    cells[i * 2 + 1] = ((i >> 3) + seed) & 0x7f;
  }
  return cells;
}
// The element grid: 25 rows of spans, one per run of one attribute.
const COLOURS = PC_COLOURS;
class DomScreen {
  constructor(el) { this.el = el; this.rows = []; for (let r = 0; r < 25; ++r) { const d = document.createElement('div'); el.append(d); this.rows.push(d); } this.cells = new Uint8Array(4000); }
  present(cells) {
    for (let r = 0; r < 25; ++r) {
      let same = true;
      for (let i = r * 160; i < r * 160 + 160; ++i) if (cells[i] !== this.cells[i]) { same = false; break; }
      if (same) continue;
      const spans = [];
      let c = 0;
      while (c < 80) {
        const a = cells[(r * 80 + c) * 2 + 1];
        let text = '';
        while (c < 80 && cells[(r * 80 + c) * 2 + 1] === a) { text += String.fromCodePoint(CP437[cells[(r * 80 + c) * 2]]); ++c; }
        const s = document.createElement('span');
        s.textContent = text;
        s.style.color = COLOURS[a & 15];
        s.style.background = COLOURS[(a >> 4) & 7];
        spans.push(s);
      }
      this.rows[r].replaceChildren(...spans);
    }
    this.cells.set(cells);
  }
}
window.bench = {
  canvas: new Screen(document.getElementById('grid'), document.getElementById('rows'), document.getElementById('live')),
  dom: new DomScreen(document.getElementById('dom')),
  screenCells,
};
window.bench.canvas.fit(720, 450);
`,
);

const server = await serve({'/': dir});
const browser = await launch();
const page = await openPage(browser, server.base, {viewport: {width: 1000, height: 1000}});

// Time from handing over a changed grid to the next frame being presented (two rAFs later all
// work of the first frame is done), median of 30; "all" changes every cell, "row" one row.
const timing = await page.evaluate(async () => {
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  const out = {};
  for (const kind of ['canvas', 'dom']) {
    for (const change of ['all', 'row']) {
      const times = [];
      for (let n = 0; n < 30; ++n) {
        await frame();
        const cells = bench.screenCells(change === 'all' ? n : 0);
        if (change === 'row') cells[2 * 80 * 12] = 65 + n;
        const t0 = performance.now();
        if (kind === 'canvas') {
          bench.canvas.present(cells, 1, 1, false);
          bench.canvas.paint();
        } else {
          bench.dom.present(cells);
          document.body.getBoundingClientRect();
        }
        const script = performance.now() - t0;
        await frame();
        times.push({script, frame: performance.now() - t0});
      }
      const med = (xs) => xs.sort((a, b) => a - b)[15];
      out[kind + ' ' + change] = {
        script: med(times.map((t) => t.script)),
        frame: med(times.map((t) => t.frame)),
      };
    }
  }
  return out;
});

// Gaps: a column of full blocks and one of double vertical lines, rows 5-15, over a blue
// background; any pixel row between them that shows the background is a gap.
await page.evaluate(() => {
  const cells = new Uint8Array(4000);
  for (let i = 0; i < 2000; ++i) {
    cells[i * 2] = 32;
    cells[i * 2 + 1] = 0x1f;
  }
  for (let r = 4; r < 15; ++r) {
    cells[(r * 80 + 10) * 2] = 219;
    cells[(r * 80 + 20) * 2] = 186;
    cells[(r * 80 + 30) * 2] = 178;
  }
  bench.canvas.present(cells, 1, 1, false);
  bench.canvas.paint();
  bench.dom.present(cells);
});
const cellH = await page.evaluate(() => bench.canvas.cellH);
const cellW = await page.evaluate(() => bench.canvas.cellW);
const domBox = await (await page.$('#dom')).boundingBox();
const canvasBox = await (await page.$('#grid')).boundingBox();
const gapRows = async (box, cw, ch) => {
  const png = await page.screenshot({
    clip: {x: box.x, y: box.y, width: box.width, height: box.height},
    encoding: 'base64',
  });
  return page.evaluate(
    async (png, cw, ch) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + png;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const ctx = c.getContext('2d');
      ctx.drawImage(img, 0, 0);
      const result = {};
      for (const [name, col] of [
        ['block', 10],
        ['double line', 20],
        ['dark shade', 30],
      ]) {
        let gaps = 0;
        for (let y = Math.round(ch * 5); y < Math.round(ch * 14); ++y) {
          // A pixel row is a gap when no pixel across the cell has the shape's colour (white).
          let lit = false;
          for (let x = Math.round(cw * col); x < Math.round(cw * (col + 1)); ++x) {
            const [r, g, b] = ctx.getImageData(x, y, 1, 1).data;
            if (r > 128 && g > 128 && b > 128) {
              lit = true;
              break;
            }
          }
          if (!lit) ++gaps;
        }
        result[name] = gaps;
      }
      return result;
    },
    png,
    cw,
    ch,
  );
};
const domCellW = domBox.width / 80; // the element grid's cells follow the font's advance
const canvasGaps = await gapRows(canvasBox, cellW, cellH);
const domGaps = await gapRows(domBox, domCellW, 18);
// The same font in taller rows, as a cell of the PC's shape (9 x 16 dots) asks at this width.
await page.addStyleTag({content: '#dom { line-height: 20px; } #dom div { height: 20px; }'});
const domGaps20 = await gapRows(await (await page.$('#dom')).boundingBox(), domCellW, 20);

console.log(
  `| renderer | all cells changed: script / to next frame | one row changed | pixel rows with gaps (block, double line, shade; 9 rows) |`,
);
console.log(`|---|---|---|---|`);
const f = (t) => `${t.script.toFixed(2)} / ${t.frame.toFixed(1)} ms`;
console.log(
  `| canvas (${cellW} x ${cellH} cells) | ${f(timing['canvas all'])} | ${f(timing['canvas row'])} | ${canvasGaps.block}, ${canvasGaps['double line']}, ${canvasGaps['dark shade']} |`,
);
console.log(
  `| elements (16 px font, 18 px rows) | ${f(timing['dom all'])} | ${f(timing['dom row'])} | ${domGaps.block}, ${domGaps['double line']}, ${domGaps['dark shade']} |`,
);
console.log(
  `| elements (16 px font, 20 px rows) | | | ${domGaps20.block}, ${domGaps20['double line']}, ${domGaps20['dark shade']} |`,
);
await browser.close();
await server.close();
fs.rmSync(dir, {recursive: true, force: true});
