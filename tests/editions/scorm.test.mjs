// The page's SCORM 1.2 run-time code in Node, on stand-in windows and platforms: the search for
// the API, study mode's schedule in 4,096 characters, and a platform that fails.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {
  findApi,
  encodeSchedule,
  decodeSchedule,
  bankTag,
  timespan,
  ScormSession,
  SUSPEND_LIMIT,
} from '../../web/scorm.js';

test('the API is found in the window, its parents (7 steps at most), then the opener; a frame of another site ends a line', () => {
  const api = {name: 'platform'};
  // A chain of windows: chain(n) is n windows under one holding the API.
  const chain = (n, top = {API: api}) => {
    top.parent = top;
    let w = top;
    for (let k = 0; k < n; ++k) w = {parent: w};
    return w;
  };
  assert.equal(findApi({API: api, parent: null}), api);
  assert.equal(findApi(chain(1)), api);
  assert.equal(findApi(chain(7)), api);
  assert.equal(findApi(chain(8)), null, 'more than 7 steps up');
  assert.equal(findApi({parent: null, opener: chain(2)}), api, 'the opener and its parents');
  const foreign = {
    get API() {
      throw new Error('SecurityError');
    },
  };
  foreign.parent = foreign;
  assert.equal(findApi({parent: foreign, opener: chain(1)}), api, 'past a foreign frame to the opener');
  assert.equal(findApi({parent: null}), null);
});

// The memory a question has after a review, as the program gives it.
const memory = (due, stability, difficulty) => ({
  stability,
  difficulty,
  due,
  last: due - Math.round(stability) * 86400,
});

test("study mode's schedule: the bundled bank's 1,000 questions fit in 4,096 characters and come back close to as they were", () => {
  const tag = bankTag(new Uint8Array([1, 2, 3]));
  const now = 1_800_000_000;
  const memories = new Map();
  for (let n = 1; n <= 1000; ++n) memories.set(n, memory(now + n * 3 * 3600, 0.05 * n, 1 + (n % 10) * 0.9));
  const text = encodeSchedule(tag, memories);
  assert.ok(text.length <= SUSPEND_LIMIT, `${text.length} characters`);
  const back = decodeSchedule(text, tag);
  assert.deepEqual([...back.keys()], [...memories.keys()]);
  for (const [n, m] of memories) {
    const b = back.get(n);
    assert.ok(Math.abs(b.due - m.due) < 4 * 3600, `#${n} due`);
    assert.ok(Math.abs(Math.log(b.stability / m.stability)) < 0.07, `#${n} stability`);
    assert.ok(Math.abs(b.difficulty - m.difficulty) <= 0.3 + 1e-9, `#${n} difficulty`);
    assert.ok(b.last <= b.due && b.difficulty >= 1 && b.difficulty <= 10);
  }
  // The order of the dues is kept to 4 hours: what the draw's order of questions not yet due is.
  assert.ok(back.get(1).due < back.get(2).due);
  // Gaps in the numbering, one past a gap's span, and a due past the span of 3.7 years (kept as
  // the latest).
  const sparse = new Map([
    [3, memory(now, 1, 5)],
    [200000, memory(now + 3600 * 8, 30, 2)],
    [200001, memory(now + 10 * 365 * 86400, 36500, 10)],
  ]);
  const far = decodeSchedule(encodeSchedule(tag, sparse), tag);
  assert.deepEqual([...far.keys()], [3, 200000, 200001]);
  assert.ok(far.get(200001).due > far.get(200000).due);
  // Another bank's schedule, or none written so, is no schedule.
  assert.equal(decodeSchedule(text, bankTag(new Uint8Array([9]))).size, 0);
  for (const junk of ['', 'x', '2.zz.0.AAAA', `2.${tag}.0.AAA`, `1.${tag}.0.AAA`]) {
    assert.equal(decodeSchedule(junk, tag).size, 0, junk);
  }
});

test('a larger bank keeps the questions answered most recently within 4,096 characters', () => {
  const tag = 'abcdef01';
  const memories = new Map();
  for (let n = 1; n <= 3000; ++n) memories.set(n, memory(1_800_000_000 + n * 3600, 2, 5));
  const text = encodeSchedule(tag, memories);
  assert.ok(text.length <= SUSPEND_LIMIT);
  const kept = decodeSchedule(text, tag);
  assert.ok(kept.size > 1000, `${kept.size} kept`);
  assert.ok(kept.has(3000) && !kept.has(1), 'the latest kept, the oldest left out');
  assert.equal(Math.min(...kept.keys()), 3001 - kept.size);
});

test('times as SCORM writes them', () => {
  assert.equal(timespan(0), '0000:00:00.00');
  assert.equal(timespan(3725.456), '0001:02:05.46');
});

// A platform that answers as told, and records every call.
function platform({initialize = 'true', commit = 'true', code = '0', values = {}} = {}) {
  const calls = [];
  let last = '0';
  const answer = (name, result) => {
    calls.push(name);
    last = result === 'true' ? '0' : code;
    return result;
  };
  return {
    calls,
    LMSInitialize: () => answer('LMSInitialize', initialize),
    LMSFinish: () => answer('LMSFinish', 'true'),
    LMSCommit: () => answer('LMSCommit', commit),
    LMSGetValue: (e) => ((last = '0'), values[e] ?? ''),
    LMSSetValue: (e, v) => answer(`${e}=${v}`, 'true'),
    LMSGetLastError: () => last,
    LMSGetErrorString: (c) => `error string ${c}`,
    LMSGetDiagnostic: () => '',
  };
}

test('a platform that fails is told once with its error code, and never stops the answers', () => {
  const said = [];
  // Initialize answers "false": told, and nothing more is asked of the platform.
  const refused = platform({initialize: 'false', code: '101'});
  const a = new ScormSession(refused, {say: (t) => said.push(t)});
  a.judged({number: 1, chosen: 2, key: 3, right: false, seconds: 1, percentage: 0});
  a.finish();
  assert.deepEqual(refused.calls, ['LMSInitialize']);
  assert.equal(said.length, 1);
  assert.match(said[0], /LMSInitialize failed \(error 101: error string 101\)/);
  // Every commit fails: told once, every answer still written.
  said.length = 0;
  const failing = platform({commit: 'false', code: '391'});
  const b = new ScormSession(failing, {say: (t) => said.push(t)});
  for (let k = 0; k < 3; ++k)
    b.judged({number: 1, chosen: 1, key: 1, right: true, seconds: 1, percentage: 100});
  b.finish();
  assert.equal(said.length, 1);
  assert.match(said[0], /LMSCommit failed \(error 391/);
  assert.equal(failing.calls.filter((c) => c.endsWith('.result=correct')).length, 3);
  assert.equal(failing.calls.at(-1), 'LMSFinish');
  // A platform that throws is a failure too.
  said.length = 0;
  const throwing = platform();
  throwing.LMSSetValue = () => {
    throw new Error('gone');
  };
  const c = new ScormSession(throwing, {say: (t) => said.push(t)});
  c.judged({number: 1, chosen: 1, key: 1, right: true, seconds: 1, percentage: 100});
  assert.equal(said.length, 1);
  assert.match(said[0], /gone/);
});
