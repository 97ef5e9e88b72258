// The question banks the page runs the quiz on: the bundled one, one named by ?bank= on this
// site, or a file chosen or dropped here, questions in CSV, GIFT, Aiken or Moodle XML turned into
// a bank first by the bank tool. Text from a bank or a file only ever reaches the page as text.
import {createBankTool, createQuiz} from './contract.js';
import {inlined} from './inlined.js';
import {checkModule} from './program.js';

// The program names its bank Anatomy.dat, the name it has in the page: the user knows it by
// its own name.
export const withName = (message, name) => message.replace(/(^|\s)Anatomy\.dat(?=:|\s|$)/g, `$1${name}`);

async function fetchBank(url) {
  const response = await fetch(url, {credentials: 'same-origin', redirect: 'error'});
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

// What the banks are given by the page: start(bytes, name) runs the quiz on a bank,
// say(text, important) puts a line of news under the screen, faults is the list for a file's
// faults.
export class Banks {
  constructor({start, say, faults}) {
    this.start = start;
    this.say = say;
    this.faults = faults;
  }

  // The bank the address names (only from this site), or the bundled one; the single file's is
  // the one it holds. Opened from a folder, the site's page loads none (folder.js says so).
  async first() {
    const held = inlined('myolex-bank');
    if (held) {
      this.start(held, 'Anatomy.dat');
      return;
    }
    if (location.protocol === 'file:') return;
    const named = new URLSearchParams(location.search).get('bank');
    let url = new URL('Anatomy.dat', location.href);
    if (named !== null) {
      try {
        url = new URL(named, location.href);
      } catch {
        url = null;
      }
      if (!url || url.origin !== location.origin) {
        this.say(
          `The question bank ${named} is not on this site; only banks from this site are opened.`,
          true,
        );
        return;
      }
    }
    let name;
    try {
      name = decodeURIComponent(url.pathname.split('/').pop()) || 'Anatomy.dat';
    } catch {
      this.say(
        `The question bank ${named ?? url.pathname} is not a valid address (a "%" must be followed by two ` +
          'hex digits). Open a bank with the button below.',
      );
      return;
    }
    try {
      this.start(await fetchBank(url), name);
    } catch (e) {
      this.say(
        `The question bank ${name} could not be loaded (${e.message}). Open one with the button below.`,
        true,
      );
    }
  }

  // The file chooser (input) and files dropped anywhere on the page; a file is read here and
  // never sent anywhere.
  accept(input) {
    input.addEventListener('change', (e) => {
      const [file] = e.target.files;
      e.target.value = '';
      if (file) this.open(file);
    });
    document.addEventListener('dragover', (e) => {
      e.preventDefault();
      document.body.classList.add('dropping');
    });
    document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
    document.addEventListener('drop', (e) => {
      e.preventDefault();
      document.body.classList.remove('dropping');
      const [file] = e.dataTransfer.files;
      if (file) this.open(file);
    });
  }

  // A chosen or dropped file: a bank as it is, or questions in CSV, GIFT, Aiken or Moodle XML
  // made into one here, in the page (the bank tool tells them apart by their content).
  async open(file) {
    this.faults.replaceChildren();
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (startsWith(bytes, 'SQLite format 3\0')) {
      // Checked as the quiz opens a bank before the running quiz gives way to it.
      const fault = await bankFault(bytes);
      if (fault === null) {
        this.start(bytes, file.name);
      } else {
        this.say(`${file.name} is not a question bank Myolex can open: ${withName(fault, file.name)}`);
      }
    } else if (startsWith(bytes, 'PK\x03\x04') || startsWith(bytes, '\xD0\xCF\x11\xE0')) {
      this.say(
        `${file.name} is a spreadsheet's own file (or another document), not its questions: ` +
          'save the sheet as CSV UTF-8 (LibreOffice: File > Save a Copy, Text CSV; Excel: File > ' +
          'Save As, CSV UTF-8; Google Sheets: File > Download, Comma Separated Values) and open ' +
          'that file here.',
        true,
      );
    } else {
      await this.fromText(bytes, file.name);
    }
  }

  // Questions made into a bank by the bank tool, and the quiz started on it; else the tool's
  // faults listed.
  async fromText(bytes, name) {
    this.say(`Making a question bank of ${name}…`);
    const lines = [];
    let exitCode = null;
    try {
      const tool = await createBankTool({
        print: (line) => lines.push(line),
        printErr: (line) => lines.push(line),
        onExit: (code) => {
          exitCode = code;
        },
      });
      // The file keeps its own name, so that the tool's faults name it as the teacher knows it.
      const csv = /^[^/\\]+$/.test(name) && name !== '.' && name !== '..' ? name : 'q.csv';
      // The bank made of it takes its name too (a.csv, a.xml: a.dat), so that the tool's
      // messages never name a file the teacher has not.
      const stem = csv.replace(/\.[^.]*$/, '') || csv;
      const dat = `${stem}.dat` === csv ? `${csv}.dat` : `${stem}.dat`;
      tool.FS.mkdir('/work');
      tool.FS.chdir('/work');
      tool.FS.writeFile(csv, bytes);
      const result = tool.callMain(['build', csv, '-o', dat]);
      const code = exitCode ?? result ?? 0;
      if (code === 0) {
        // The tool gives the bank the file mode the process's mask allows, which in the page
        // can be none at all; the page reads it all the same.
        tool.FS.chmod(`/work/${dat}`, 0o644);
        this.start(tool.FS.readFile(`/work/${dat}`), name);
        return;
      }
      this.say(`${name} was not made into a question bank:`, true);
    } catch (e) {
      this.say(`${name} could not be made into a question bank (${e.message || e}).`, true);
    }
    for (const line of lines) {
      const item = document.createElement('li');
      item.textContent = line;
      this.faults.append(item);
    }
  }
}

function startsWith(bytes, magic) {
  return bytes.length >= magic.length && [...magic].every((c, i) => bytes[i] === c.charCodeAt(0));
}

// null when the program opens the bank as it is, else what it would end with; the program runs
// on it alone for that, in an instance of its own that shows nothing.
function bankFault(bytes) {
  return new Promise((resolve) => {
    let over = false;
    const end = (fault) => {
      if (over) return;
      over = true;
      resolve(fault);
    };
    createQuiz(checkModule(bytes, end)).catch((e) => end(String(e)));
  });
}
