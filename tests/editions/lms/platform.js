// A learning platform for the browser tests: scorm-again's SCORM 1.2 API as window.API (or, when
// the test asks, one that fails), and the package's launch file in a frame. The test sets
// window.platformSetup before the page loads: {launch, cmi (data the platform had kept), failing}.
'use strict';
(() => {
  const setup = window.platformSetup || {};
  if (setup.failing) {
    // Initialize answers "false" with error 101; every later call fails too.
    const calls = [];
    window.platformCalls = calls;
    const fail =
      (name) =>
      (...args) => {
        calls.push([name, ...args]);
        return 'false';
      };
    window.API = {
      LMSInitialize: fail('LMSInitialize'),
      LMSFinish: fail('LMSFinish'),
      LMSCommit: fail('LMSCommit'),
      LMSGetValue: (e) => {
        calls.push(['LMSGetValue', e]);
        return '';
      },
      LMSSetValue: fail('LMSSetValue'),
      LMSGetLastError: () => '101',
      LMSGetErrorString: () => 'General Exception',
      LMSGetDiagnostic: () => '',
    };
  } else {
    window.API = new Scorm12API({logLevel: 5, autocommit: false});
    if (setup.cmi) window.API.loadFromJSON(setup.cmi, 'cmi');
    // What the tests read besides the data: the commits and the last value of each element set.
    window.platformCommits = 0;
    window.API.on('LMSCommit', () => {
      window.platformCommits += 1;
    });
  }
  addEventListener('DOMContentLoaded', () => {
    document.getElementById('sco').src = `/pkg/index.html${setup.launch || ''}`;
  });
})();
