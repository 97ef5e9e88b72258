// Our FSRS scheduler against its reference implementation, ts-fsrs (pinned in package-lock.json),
// as the long-term scheduler without fuzz: 10,000 random review sequences (ratings Good and
// Again, gaps of 0 to 400 days, several reviews on one day among them, at the default desired
// retention and at both ends of the range allowed) give the same due day after every review,
// the same counts, and stability and difficulty equal within a relative 1e-6.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import path from 'node:path';
import {createEmptyCard, fsrs, Rating} from 'ts-fsrs';

const here = path.dirname(new URL(import.meta.url).pathname);
const top = path.resolve(here, '../..');
const replay = process.env.MYOLEX_FSRS_REPLAY ?? path.join(top, 'build/tests/study/myolex_fsrs_replay');
const kDay = 86400;

// A small seeded generator (mulberry32), so that a failure can be run again.
function generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const below = (random, n) => Math.floor(random() * n);

// One question's reviews: [{time, rating}], times in Unix seconds, oldest first.
function sequence(random) {
  const reviews = [];
  let time = 1767225600 + below(random, 400 * kDay);  // from 2026-01-01 on
  const count = 1 + below(random, 16);
  for (let i = 0; i < count; i++) {
    if (i > 0) {
      const kind = below(random, 3);
      if (kind === 0) {  // later on the same UTC day
        time += below(random, kDay - (time % kDay));
      } else {  // a few days on, or up to 400
        const days = kind === 1 ? below(random, 31) : below(random, 401);
        time = (Math.floor(time / kDay) + days) * kDay + below(random, kDay);
      }
    }
    reviews.push({time, rating: random() < 0.7 ? Rating.Good : Rating.Again});
  }
  return reviews;
}

test('10,000 review sequences schedule as ts-fsrs schedules them', () => {
  const random = generator(28);
  const retentions = [0.9, 0.9, 0.7, 0.97];
  const sequences = [];
  for (let i = 0; i < 10000; i++) {
    sequences.push({retention: retentions[i % retentions.length], reviews: sequence(random)});
  }
  const input = sequences
      .map((s) => [s.retention, ...s.reviews.flatMap((r) => [r.time, r.rating])].join(' '))
      .join('\n') + '\n';
  const ours = execFileSync(replay, [], {input, encoding: 'utf8', maxBuffer: 1 << 28})
      .split('\n\n');
  const schedulers = new Map(retentions.map((r) => [r, fsrs({
    request_retention: r, enable_fuzz: false, enable_short_term: false})]));
  const close = (a, b) => Math.abs(a - b) <= 1e-6 * Math.abs(b);
  const faults = [];
  let reviews = 0;
  sequences.forEach((s, i) => {
    const f = schedulers.get(s.retention);
    const lines = ours[i].trim().split('\n');
    assert.equal(lines.length, s.reviews.length, `sequence ${i}: one line per review`);
    let card = createEmptyCard(new Date(s.reviews[0].time * 1000));
    s.reviews.forEach((r, j) => {
      card = f.next(card, new Date(r.time * 1000), r.rating).card;
      const [stability, difficulty, due, count, lapses] = lines[j].split(' ').map(Number);
      const dueDay = Math.floor(card.due.getTime() / 1000 / kDay);
      reviews++;
      if (Math.floor(due / kDay) !== dueDay || !close(stability, card.stability) ||
          !close(difficulty, card.difficulty) || count !== card.reps || lapses !== card.lapses) {
        faults.push(`sequence ${i} (retention ${s.retention}) review ${j}: ours ${lines[j]}, ` +
                    `ts-fsrs ${card.stability} ${card.difficulty} day ${dueDay} ${card.reps} ` +
                    `${card.lapses}; reviews ${JSON.stringify(s.reviews.slice(0, j + 1))}`);
      }
    });
  });
  assert.deepEqual(faults.slice(0, 5), [], `${faults.length} of ${reviews} reviews differ`);
  assert.ok(reviews > 50000);
});
