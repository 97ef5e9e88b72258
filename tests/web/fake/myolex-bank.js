// A stand-in for the bank tool's module: "build" refuses a CSV line with no answer marked "*".
'use strict';
/* exported createMyolexBank */
function createMyolexBank(Module) {
  const files = new Map();
  Module.FS = {
    mkdir() {},
    chdir() {},
    chmod() {},
    writeFile(path, bytes) {
      files.set(path, bytes);
    },
    readFile(path) {
      return files.get(path);
    },
  };
  Module.callMain = (args) => {
    const csv = new TextDecoder().decode(files.get(args[1]));
    const lines = csv.split(/\r?\n/).filter((l) => l);
    let faults = 0;
    lines.slice(1).forEach((line, i) => {
      if (!line.includes('*')) {
        Module.printErr(`${args[1]}:${i + 2}: no answer starts with "*" in ${line.split(',')[0]}`);
        ++faults;
      }
    });
    if (faults) {
      Module.printErr(`${faults} faults; no bank written`);
      return 1;
    }
    const bank = new Uint8Array(64 + lines.length);
    bank.set(new TextEncoder().encode('SQLite format 3\0'));
    files.set(`/work/${args[3]}`, bank);
    return 0;
  };
  return Promise.resolve(Module);
}
