// The sizes of the browser edition's forms as they are sent or handed out: the site's first
// visit (every file but the bank tool's module, each compressed on its own as a host sends it),
// the SCORM package and the single file, raw, gzip -9 and brotli 11. Needs ./build.sh web and
// ./build.sh scorm; prints a Markdown table.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {fileURLToPath} from 'node:url';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.join(top, 'build-web/site');
const sizes = (data) => ({
  raw: data.length,
  gz: zlib.gzipSync(data, {level: 9}).length,
  br: zlib.brotliCompressSync(data, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11}}).length,
});
const add = (a, b) => ({raw: a.raw + b.raw, gz: a.gz + b.gz, br: a.br + b.br});
const kb = (n) => `${(n / 1000).toFixed(1)} KB`;

let visit = {raw: 0, gz: 0, br: 0};
for (const name of fs.readdirSync(site)) {
  if (name.startsWith('myolex-bank.')) continue;
  visit = add(visit, sizes(fs.readFileSync(path.join(site, name))));
}
const rows = [
  ['Site, first visit (each file compressed on its own)', visit, '≤ 400 KB brotli'],
  [
    'SCORM package, build-web/myolex-scorm.zip',
    sizes(fs.readFileSync(path.join(top, 'build-web/myolex-scorm.zip'))),
    '≤ 1 MiB gzip',
  ],
  [
    'Single file, build-web/myolex.html',
    sizes(fs.readFileSync(path.join(top, 'build-web/myolex.html'))),
    '≤ 1 MiB gzip',
  ],
];
console.log('| form | raw | gzip -9 | brotli 11 | goal |\n|---|---|---|---|---|');
for (const [what, s, goal] of rows)
  console.log(`| ${what} | ${kb(s.raw)} | ${kb(s.gz)} | ${kb(s.br)} | ${goal} |`);
