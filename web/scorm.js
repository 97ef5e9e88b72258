// The page in a learning platform (SCORM 1.2): finds the platform's API, reports every judged
// answer as an interaction, keeps the score and the lesson's status, and carries study mode's
// schedule in cmi.suspend_data. A platform that fails never stops the quiz: the page is told once,
// with the platform's error code. Without a platform none of this runs.

// The SCORM 1.2 run-time's search for the API: the window, then its parents (at most 7 steps up),
// then the window that opened it and its parents. A frame of another site cannot be looked into,
// and ends that line of the search.
export function findApi(win) {
  const up = (w) => {
    for (let tries = 0; w; ++tries) {
      try {
        if (w.API) return w.API;
        if (!w.parent || w.parent === w || tries >= 7) return null;
      } catch (e) {
        return null;
      }
      w = w.parent;
    }
    return null;
  };
  let api = up(win);
  if (!api) {
    try {
      if (win.opener) api = up(win.opener);
    } catch (e) {
      api = null;
    }
  }
  return api;
}

// Times as SCORM 1.2 writes them: CMITimespan (HHHH:MM:SS.SS) and CMITime (HH:MM:SS).
export function timespan(seconds) {
  const hundredths = Math.max(0, Math.round(seconds * 100));
  const h = Math.min(9999, Math.floor(hundredths / 360000));
  const m = Math.floor(hundredths / 6000) % 60;
  const s = (hundredths % 6000) / 100;
  const two = (n) => String(n).padStart(2, '0');
  return `${String(h).padStart(4, '0')}:${two(m)}:${s.toFixed(2).padStart(5, '0')}`;
}
export function timeOfDay(date) {
  const two = (n) => String(n).padStart(2, '0');
  return `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`;
}

// --- Study mode's schedule in cmi.suspend_data ---
//
// SCORM 1.2 gives cmi.suspend_data 4,096 characters. The schedule is each answered question's
// memory as the program keeps it (myolexStudyKept): "2.TAG.BASE." then four characters a
// question, in number order from question 1. TAG names the bank (a hash of its file); BASE is a
// time in units of 4 hours, in base 36; each entry is 24 bits in the characters of ALPHABET: the
// top 13 when the question is due (units of 4 hours after BASE: 3.7 years, later ones kept as
// the latest), then 7 of its stability (a log scale from 0.01 to 36,500 days, steps of 13%),
// then 4 of its difficulty (1 to 10 in steps of 0.6). Its last review is taken as its stability
// in days before it is due (as at the default retention of 90%). Stability 127 is a gap: the
// other 17 bits plus one are numbers with no entry. The bundled bank's 1,000 questions, all
// answered, take 4,000 characters and the head; a larger bank that does not fit keeps the
// questions answered most recently (about 1,019 fit), those answered longest ago left out and
// asked again as never answered.
export const SUSPEND_LIMIT = 4096;
const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
const UNIT = 4 * 3600;
const DUE_SPAN = 1 << 13;
const GAP = 127;
const GAP_SPAN = 1 << 17;
const S_MIN = Math.log(0.01);
const S_STEP = (Math.log(36500) - S_MIN) / 126;
const DAY = 86400;

// The bank's tag: FNV-1a (32 bits) of its bytes, 8 hex digits.
export function bankTag(bytes) {
  let h = 0x811c9dc5;
  for (let i = 0; i < bytes.length; ++i) h = Math.imul(h ^ bytes[i], 0x01000193) >>> 0;
  return h.toString(16).padStart(8, '0');
}

const usable = (n, m) =>
  Number.isInteger(n) && n >= 1 && m && m.stability > 0 && m.difficulty >= 1 && m.due >= 0;

// memories: Map of question number -> {stability, difficulty, last, due} (times in Unix seconds).
export function encodeSchedule(tag, memories, limit = SUSPEND_LIMIT) {
  let kept = [...memories].filter(([n, m]) => usable(n, m));
  const encode = (entries) => {
    const sorted = [...entries].sort((a, b) => a[0] - b[0]);
    const dues = sorted.map(([, m]) => Math.floor(m.due / UNIT));
    const base = dues.length ? Math.min(...dues) : 0;
    let out = `2.${tag}.${base.toString(36)}.`;
    const put = (value) => {
      for (const shift of [18, 12, 6, 0]) out += ALPHABET[(value >> shift) & 63];
    };
    let next = 1;
    sorted.forEach(([n, m], k) => {
      for (let gap = n - next; gap > 0; gap -= Math.min(gap, GAP_SPAN)) {
        const g = Math.min(gap, GAP_SPAN) - 1;
        put(((g >> 4) << 11) | (GAP << 4) | (g & 15));
      }
      const due = Math.min(dues[k] - base, DUE_SPAN - 1);
      const stability = Math.max(0, Math.min(126, Math.round((Math.log(m.stability) - S_MIN) / S_STEP)));
      const difficulty = Math.max(0, Math.min(15, Math.round((m.difficulty - 1) / 0.6)));
      put((due << 11) | (stability << 4) | difficulty);
      next = n + 1;
    });
    return out;
  };
  const text = encode(kept);
  if (text.length <= limit) return text;
  // Too many: the most recently answered that fit (found by halving).
  kept.sort((a, b) => b[1].last - a[1].last);
  let lo = 0;
  let hi = kept.length;
  while (lo < hi) {
    const mid = Math.ceil((lo + hi) / 2);
    if (encode(kept.slice(0, mid)).length <= limit) lo = mid;
    else hi = mid - 1;
  }
  kept = kept.slice(0, lo);
  return encode(kept);
}

// The memories of a schedule written for this bank; none for another bank's or one not written so.
export function decodeSchedule(text, tag) {
  const memories = new Map();
  const m = /^2\.([0-9a-f]{8})\.([0-9a-z]+)\.([A-Za-z0-9_-]*)$/.exec(text || '');
  if (!m || m[1] !== tag || m[3].length % 4 !== 0) return memories;
  const base = parseInt(m[2], 36);
  let next = 1;
  for (let i = 0; i < m[3].length; i += 4) {
    let value = 0;
    for (let k = 0; k < 4; ++k) value = (value << 6) | ALPHABET.indexOf(m[3][i + k]);
    const stability = (value >> 4) & 127;
    if (stability === GAP) {
      next += (((value >> 11) << 4) | (value & 15)) + 1;
      continue;
    }
    const s = Math.exp(S_MIN + stability * S_STEP);
    const due = (base + (value >> 11)) * UNIT;
    memories.set(next++, {
      stability: s,
      difficulty: Math.min(10, 1 + (value & 15) * 0.6),
      due,
      last: Math.max(0, due - Math.max(1, Math.round(s)) * DAY),
    });
  }
  return memories;
}

// --- The session with the platform ---

// One launch of the package: Initialize at once, then the program's answers and tests as they
// come, and finish() once when the program ends or the page is left. say(text) tells the page
// (once) that results are not reaching the platform.
export class ScormSession {
  constructor(api, {say = () => {}, now = () => new Date(), studying = false} = {}) {
    this.api = api;
    this.say = say;
    this.now = now;
    this.studying = studying;
    this.reported = false;
    this.finished = false;
    this.running = false; // a test has had an answer and not yet ended
    this.answered = false;
    this.percentage = null;
    this.memories = new Map();
    this.tag = '';
    this.started = now();
    this.live = this.call('LMSInitialize', '');
    if (!this.live) return;
    this.interactions = Number(this.get('cmi.interactions._count')) || 0;
    const mastery = this.get('cmi.student_data.mastery_score');
    this.mastery =
      mastery === '' || mastery === null || !Number.isFinite(Number(mastery)) ? null : Number(mastery);
    this.suspended = this.get('cmi.suspend_data') || '';
  }

  // A call of the API; false (and the page told, once) when it answers "false" or throws.
  call(name, ...args) {
    let ok;
    try {
      const answer = this.api[name](...args);
      ok = answer === true || answer === 'true';
    } catch (e) {
      this.fail(name, '', String(e.message || e));
      return false;
    }
    if (!ok) this.fail(name);
    return ok;
  }

  get(element) {
    try {
      const value = this.api.LMSGetValue(element);
      const code = String(this.api.LMSGetLastError?.() ?? '0');
      // 401: the platform does not keep that element, no fault.
      if (code !== '0' && code !== '401') this.fail(`LMSGetValue("${element}")`, code);
      return code === '0' ? String(value ?? '') : '';
    } catch (e) {
      this.fail(`LMSGetValue("${element}")`, '', String(e.message || e));
      return '';
    }
  }

  set(element, value) {
    if (!this.live) return false;
    return this.call('LMSSetValue', element, String(value));
  }

  fail(what, code = null, text = '') {
    if (this.reported) return;
    this.reported = true;
    let error = code;
    let words = text;
    try {
      if (error === null) error = String(this.api.LMSGetLastError());
      if (!words && error) words = this.api.LMSGetErrorString(error) || '';
    } catch (e) {
      // a platform that cannot even say why
    }
    this.say(
      `Your results are not reaching the learning platform: ${what} failed` +
        `${error ? ` (error ${error}${words ? `: ${words}` : ''})` : words ? ` (${words})` : ''}. ` +
        'The quiz goes on.',
    );
  }

  // Study mode: the memory the platform keeps for this bank, as the program takes it
  // (Module.myolexStudyCarried).
  carried(bankBytes) {
    this.tag = bankTag(bankBytes);
    this.memories = this.live ? decodeSchedule(this.suspended, this.tag) : new Map();
    return [...this.memories].map(([number, m]) => [number, m.stability, m.difficulty, m.last, m.due, 1, 0]);
  }

  // Study mode: an answer was kept, with its question's memory after it (myolexStudyKept): the
  // schedule goes to the platform.
  kept(memory) {
    if (!this.live || this.finished || !this.tag || !memory || !(memory.number > 0)) return;
    this.memories.set(memory.number, memory);
    this.set('cmi.suspend_data', encodeSchedule(this.tag, this.memories));
    this.call('LMSCommit', '');
  }

  // One judged answer: {number, chosen, key, right, seconds, percentage}, chosen and key 1-5 in
  // the bank's order (key 0 when the question marks none).
  judged(a) {
    if (!this.live || this.finished) return;
    const n = `cmi.interactions.${this.interactions++}`;
    const when = this.now();
    this.set(`${n}.id`, `q${Math.max(0, a.number | 0)}`);
    this.set(`${n}.type`, 'choice');
    this.set(`${n}.student_response`, String(a.chosen));
    if (a.key >= 1 && a.key <= 5) this.set(`${n}.correct_responses.0.pattern`, String(a.key));
    this.set(`${n}.result`, a.right ? 'correct' : 'wrong');
    this.set(`${n}.latency`, timespan(a.seconds));
    this.set(`${n}.time`, timeOfDay(when));
    this.percentage = Math.max(0, Math.min(100, Number(a.percentage) || 0));
    this.set('cmi.core.score.raw', this.percentage);
    this.set('cmi.core.score.min', 0);
    this.set('cmi.core.score.max', 100);
    if (!this.running) this.set('cmi.core.lesson_status', 'incomplete');
    this.running = true;
    this.answered = true;
    this.call('LMSCommit', '');
  }

  // The status a test ends with: passed or failed against the mastery score, else completed.
  testEnded() {
    if (!this.live || this.finished || !this.running) return;
    this.running = false;
    const status =
      this.mastery === null ? 'completed' : this.percentage >= this.mastery ? 'passed' : 'failed';
    this.set('cmi.core.lesson_status', status);
    this.call('LMSCommit', '');
  }

  // The program ended or the page is being left: a test in progress ends, the time is told, and
  // the session closes. Only once.
  finish() {
    if (!this.live || this.finished) return;
    this.testEnded();
    this.finished = true;
    this.set('cmi.core.session_time', timespan((this.now() - this.started) / 1000));
    // Study mode's schedule is kept for the next launch only when the session is suspended.
    if (this.studying) this.set('cmi.core.exit', 'suspend');
    this.call('LMSCommit', '');
    this.call('LMSFinish', '');
  }
}

// The session of this page's platform, or null when the page has none.
export function connect(win, options) {
  const api = findApi(win);
  return api ? new ScormSession(api, options) : null;
}
