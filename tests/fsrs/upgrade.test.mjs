// A history of the Leitner-box schema made by the program before FSRS (tests/fixtures/
// history-v4.sql), upgraded as study mode opens it: each question's memory is the one ts-fsrs
// gives by replaying the question's answers in the order kept (right Good, wrong Again).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import path from 'node:path';
import {createEmptyCard, fsrs, Rating} from 'ts-fsrs';

const here = path.dirname(new URL(import.meta.url).pathname);
const top = path.resolve(here, '../..');
const replay = process.env.MYOLEX_FSRS_REPLAY ?? path.join(top, 'build/tests/study/myolex_fsrs_replay');

test('an upgraded box-schema history holds the memory ts-fsrs replays from its answers', () => {
  const out = execFileSync(replay, ['--upgrade', path.join(top, 'tests/fixtures/history-v4.sql')],
                           {encoding: 'utf8'});
  const f = fsrs({enable_fuzz: false, enable_short_term: false});
  const close = (a, b) => Math.abs(a - b) <= 1e-6 * Math.abs(b);
  const lines = out.trim().split('\n');
  assert.equal(lines.length, 40, 'every question answered has its memory');
  let answers = 0;
  for (const line of lines) {
    const [given, kept] = line.split(' = ');
    const [question, ...fields] = given.split(' ');
    assert.notEqual(kept, 'none', `${question} has a memory`);
    let card = null;
    for (let i = 0; i < fields.length; i += 2) {
      const when = new Date(Number(fields[i]) * 1000);
      card = f.next(card ?? createEmptyCard(when), when, fields[i + 1] === '1' ? Rating.Good : Rating.Again).card;
      answers++;
    }
    const [stability, difficulty, last, due, reviews, lapses] = kept.split(' ').map(Number);
    assert.ok(close(stability, card.stability), `${question}: stability ${stability}, ts-fsrs ${card.stability}`);
    assert.ok(close(difficulty, card.difficulty), `${question}: difficulty ${difficulty}, ts-fsrs ${card.difficulty}`);
    assert.equal(last * 1000, card.last_review.getTime(), question);
    assert.equal(Math.floor(due / 86400), Math.floor(card.due.getTime() / 86400000), `${question}: due day`);
    assert.deepEqual([reviews, lapses], [card.reps, card.lapses], question);
  }
  assert.equal(answers, 600);
});
