// The Module objects the page hands the quiz's module (contract.js): one for a run of the quiz
// on a bank, one for checking a bank without showing anything; and what the page's input calls
// on a running one. Nothing here touches the document.

/**
 * The Module of a run on a bank (bytes), with the command line's arguments. on: the page's
 * handlers, called as the program calls the contract's functions: present(cells, row, col,
 * visible), ended(status, message), studyOpened(problem, kept), studyKept(memory),
 * studyEnded(summary, problem); aborted(what) when the module stops, and beforeRun(module) once
 * the bank is in place, before the program starts.
 */
export function runModule(bytes, commandLine, on) {
  const module = {
    arguments: commandLine,
    preRun: [
      () => {
        module.FS.mkdir('/work');
        module.FS.writeFile('/work/Anatomy.dat', bytes);
        module.FS.chdir('/work');
        on.beforeRun(module);
      },
    ],
    myolexStudyKept(memory) {
      on.studyKept(memory);
    },
    myolexStudyOpened(problem, kept) {
      on.studyOpened(problem, kept);
    },
    myolexStudyEnded(text, problem) {
      on.studyEnded(text, problem);
    },
    myolexPresent(cells, row, col, visible) {
      on.present(cells, row, col, visible);
    },
    myolexEnded(code, message) {
      on.ended(code, message);
    },
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    onAbort: (what) => on.aborted(what),
  };
  return module;
}

/**
 * The Module that only checks a bank (bytes) as the quiz opens it: end(null) when it opens,
 * else end(what the program would end with), once.
 */
export function checkModule(bytes, end) {
  const module = {
    myolexCheckBank: true,
    preRun: [
      () => {
        module.FS.mkdir('/work');
        module.FS.writeFile('/work/Anatomy.dat', bytes);
      },
    ],
    myolexEnded(code, message) {
      end(code === 0 ? null : message || `status ${code}`);
    },
    print: () => {},
    printErr: (line) => console.warn(line),
    onAbort: (what) => end(`the program stopped (${what})`),
  };
  return module;
}

/**
 * What the page's input (input.js) drives on a running module: the module's own entry points,
 * which may be called while the program waits; live() says the run is still the page's.
 */
export function moduleInput(module, live) {
  return {
    key: (k, shift, ctrl, alt) => live() && module.calledRun && module.myolexKey(k, shift, ctrl, alt) === 1,
    mouse: (row, col, left, right) => {
      if (live() && module.calledRun) module.myolexMouse(row, col, left, right);
    },
  };
}
