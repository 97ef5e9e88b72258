// The terminal edition beside the page: the native myolex run in a detached tmux session of
// 80 x 25, its screen read back as 25 rows of 80 characters.
import {execFileSync} from 'node:child_process';
import path from 'node:path';
import {nativeDir} from './lib.mjs';

export class TmuxTerminal {
  // Starts myolex in dir (where its Anatomy.dat is).
  constructor(dir) {
    this.socket = `myolex-web-${process.pid}-${Date.now()}`;
    this.tmux(
      'new-session',
      '-d',
      '-s',
      'quiz',
      '-x',
      '80',
      '-y',
      '25',
      '-c',
      dir,
      path.join(nativeDir, 'myolex'),
    );
  }

  tmux(...args) {
    return execFileSync('tmux', ['-L', this.socket, '-f', '/dev/null', ...args], {
      encoding: 'utf8',
      env: {...process.env, LANG: 'C.UTF-8', TERM: 'xterm-256color'},
    });
  }

  rows() {
    const lines = this.tmux('capture-pane', '-p', '-N', '-t', 'quiz').split('\n').slice(0, 25);
    return lines.map((line) => line.padEnd(80).slice(0, 80));
  }

  keys(...keys) {
    this.tmux('send-keys', '-t', 'quiz', ...keys);
  }

  async waitForText(text, timeout = 20000) {
    const end = Date.now() + timeout;
    while (Date.now() < end) {
      if (this.rows().some((r) => r.includes(text))) return;
      await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error(`"${text}" did not appear in the terminal:\n${this.rows().join('\n')}`);
  }

  close() {
    try {
      this.tmux('kill-server');
    } catch (e) {
      // already gone
    }
  }
}
