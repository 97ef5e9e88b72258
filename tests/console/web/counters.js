// Counts what the device hands the page and the timers it sets.
Module.presents = 0;
Module.timers = 0;
Module.taken = -1;
Module.realSetTimeout = setTimeout;
Module.myolexPresent = function (cells) {
  Module.presents++;
  Module.lastCells = Array.from(cells);
};
setTimeout = function (f, ms) {
  Module.timers++;
  return Module.realSetTimeout(f, ms);
};
