// The page's hooks for the browser tests and the figures (bench/web), in the test build only
// (tests/web/test-site.mjs puts this file in the site and loads it in boot.js's place): it
// starts the page as boot.js does and gives window.myolexPage.
import {page} from './boot.js';

// The first painted frame, and for each key the program took when it came, when the program
// showed its answer and when that was painted (the last 500); how many screens the program
// presented, how many instances the page started, and how many copies of the study history went
// to the browser's storage.
const stats = {firstFrame: 0, presents: 0, keys: [], instance: 0, historyWrites: 0};
const lastKey = () => stats.keys[stats.keys.length - 1];

page.input.onKey = (at) => {
  stats.keys.push({at, present: 0, painted: 0});
  if (stats.keys.length > 500) stats.keys.shift();
};
page.screen.onPainted = () => {
  const now = performance.now();
  if (!stats.firstFrame && stats.presents) stats.firstFrame = now;
  const key = lastKey();
  if (key && key.present && !key.painted) key.painted = now;
};
page.watcher = {
  started(instance) {
    stats.instance = instance;
  },
  presented() {
    ++stats.presents;
    const key = lastKey();
    if (key && !key.present) key.present = performance.now();
  },
  historyWritten() {
    ++stats.historyWrites;
  },
};

window.myolexPage = {
  screen: page.screen,
  input: page.input,
  stats,
  rows: () => page.screen.text(),
  module: page.module,
};
