// The test build of the site: the shipped site's files with the test hooks (test-hooks.js) loaded
// in place of boot.js, which the hooks start. The shipped site carries no hooks. The test build
// registers no service worker (offline.js): its files are not the build's the worker knows, and
// the figures are of the page alone (tests/editions tests the shipped site offline).
//
//   node tests/web/test-site.mjs SITE TEST-SITE
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const ENTRY = '<script type="module" src="boot.js"></script>';
export const TEST_ENTRY = '<script type="module" src="test-hooks.js"></script>';
export const OFFLINE = '<script type="module" src="offline.js"></script>\n';

// Makes dir a test build of the site in from (dir may be from itself).
export function makeTestSite(from, dir) {
  if (path.resolve(from) !== path.resolve(dir)) {
    fs.rmSync(dir, {recursive: true, force: true});
    fs.cpSync(from, dir, {recursive: true});
  }
  const index = path.join(dir, 'index.html');
  const html = fs.readFileSync(index, 'utf8');
  if (!html.includes(ENTRY)) throw new Error(`${index} does not load boot.js as ${ENTRY}`);
  fs.writeFileSync(index, html.replace(ENTRY, TEST_ENTRY).replace(OFFLINE, ''));
  fs.copyFileSync(path.join(here, 'test-hooks.js'), path.join(dir, 'test-hooks.js'));
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  if (process.argv.length !== 4) {
    console.error('usage: node test-site.mjs SITE TEST-SITE');
    process.exit(2);
  }
  makeTestSite(process.argv[2], process.argv[3]);
}
