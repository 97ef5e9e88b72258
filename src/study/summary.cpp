// The texts study mode prints in the shell: the summary after a run and "myolex --history".
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <ctime>
#include <map>

#include "study/study.h"
#include "text/visible.h"

namespace myolex::study {
namespace {

// Turns answer records into plain text and CSV. Answers are folded into a HistoryTally, one by one
// through Add or as totals through AddQuestion and SetRuns, with Remove taking one back.
// SummaryText and HistoryText fill a tally from records and hand it to SummaryTextFrom and
// HistoryTextFrom, which join the score, area, missed-question and run lines of the helpers. The
// CSV goes another way: HistoryCsvWriter gathers rows in out_ and passes them on in pieces, so
// Finish must follow the last Add. The order of QuizAreas ties names, bounds_ and areas_ together
// by index.
constexpr int kMissedShown = 5;
constexpr std::size_t kQuestionStart = 50;  // characters of a question shown
// The longest name in QuizAreas has 19 characters, so the scores line up.
constexpr int kAreaNameWidth = 22;

// Counts bytes, so columns line up for ASCII text only. Text longer than width is returned whole,
// not cut.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string ScoreText(const Score& s) {
  return std::to_string(s.right) + " of " + std::to_string(s.asked) + " right (" +
         std::to_string(s.Percent()) + "%)";
}

// format must give at most 39 characters: when the result does not fit, strftime leaves the
// buffer's contents unspecified.
std::string LocalTime(std::int64_t unixTime, const char* format) {
  const std::time_t t = static_cast<std::time_t>(unixTime);
  std::tm local{};
  localtime_r(&t, &local);
  char text[40];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// The start of a question, on one line: blanks and line ends run together, controls shown as
// codes, cut after kQuestionStart characters with "…" ("..." in ASCII).
std::string QuestionStart(const QuestionTexts& questions, int number, Charset charset) {
  const auto it = questions.find(number);
  if (it == questions.end()) return "(no longer in the bank)";
  std::string flat;
  for (const char c : it->second) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (!blank) {
      flat.push_back(c);
    } else if (!flat.empty() && flat.back() != ' ') {
      // Reached only after a character that is not a blank, so leading blanks vanish and a run
      // gives one space: "  a \n b" becomes "a b".
      flat.push_back(' ');
    }
  }
  while (!flat.empty() && flat.back() == ' ') flat.pop_back();
  // After the flattening, so tabs and line ends are already spaces, and before the counting, so
  // codes count towards the characters shown.
  const std::string shown = VisibleText(flat);
  std::size_t characters = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // A UTF-8 continuation byte (10xxxxxx) starts no character. Skipping it counts characters
    // instead of bytes and keeps the cut from splitting one.
    if ((static_cast<unsigned char>(shown[i]) & 0xc0) == 0x80) continue;
    // True at the 51st character, with i on its first byte; a question of exactly 50 characters
    // never gets here and is returned whole.
    if (characters++ == kQuestionStart) {
      std::string start = shown.substr(0, i);
      while (start.back() == ' ') start.pop_back();
      return start + (charset == Charset::kAscii ? "..." : "…");
    }
  }
  return shown;
}

std::string AreaLines(const std::vector<Score>& areas) {
  std::string text;
  const std::vector<StudyArea> names = QuizAreas();
  // areas is matched to the names by position. An area without answers gets no line, so the result
  // can be empty.
  for (std::size_t i = 0; i < names.size() && i < areas.size(); ++i) {
    const Score& s = areas[i];
    if (s.asked > 0) {
      text += "  " + Padded(names[i].name, kAreaNameWidth) + " " + ScoreText(s) + "\n";
    }
  }
  return text;
}

// The questions missed most often and how often, most first, ties by number.
std::vector<std::pair<int, int>> MostMissed(const std::map<int, int>& missed) {
  std::vector<std::pair<int, int>> most(missed.begin(), missed.end());
  // The map hands over its entries by rising number and a stable sort keeps that order among
  // equals: misses {3: 1, 7: 2, 9: 2} give 7, 9, 3.
  std::stable_sort(most.begin(), most.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  // Only ever shortens: resizing a shorter list would fill it up with question 0, missed 0 times.
  if (most.size() > kMissedShown) most.resize(kMissedShown);
  return most;
}

// Every wrong answer of others and of thisRun, by question number.
std::map<int, int> AllMissed(const std::vector<AnswerRecord>& thisRun, const HistoryTally& others) {
  // Works on a copy, so the tally stays as it is. others must not already hold the answers of
  // thisRun, or each wrong one counts twice.
  std::map<int, int> missed = others.Missed();
  for (const AnswerRecord& a : thisRun) {
    if (!a.right) ++missed[a.number];
  }
  return missed;
}

std::string MissedLines(const std::map<int, int>& missed, const QuestionTexts& questions,
                        Charset charset) {
  const std::vector<std::pair<int, int>> most = MostMissed(missed);
  std::string text = "Missed most often:";
  if (most.empty()) return text + " none\n";
  text += "\n";
  for (const auto& [number, times] : most) {
    // The blank after "time" makes it as long as "times", and the width of 9 keeps counts of up to
    // three digits in line.
    text += "  " + Padded("#" + std::to_string(number), 5) + " " +
            Padded(std::to_string(times) + (times == 1 ? " time " : " times"), 9) + " " +
            QuestionStart(questions, number, charset) + "\n";
  }
  return text;
}

// A bar of the chart's width for a share.
std::string Bar(const Score& s, Charset charset) {
  // Rounds to the nearest eighth in whole numbers by adding half the divisor. In a bar of 10
  // cells, 1 right of 3 is (160 + 3) / 6 = 27 eighths, for an exact 26.7. Nothing asked gives an
  // empty bar instead of a division by zero.
  const int eighths = s.asked == 0 ? 0 : (2 * s.right * kBarCells * 8 + s.asked) / (2 * s.asked);
  return BarOfEighths(eighths, charset);
}

using RunScore = HistoryTally::RunScore;

// The last runs, in the order the history numbered them: the order they were kept, whatever
// the clock said (a clock moved back dates a later run earlier).
std::string RunLines(const std::vector<RunScore>& runs, Charset charset) {
  std::string text = "Last runs:\n";
  const std::size_t shown = HistoryTally::kRunsShown;
  // The comparison keeps the unsigned subtraction from wrapping. The summary adds its own run to
  // those of the tally, so there can be one too many; the earliest numbered is then left out.
  const std::size_t first = runs.size() > shown ? runs.size() - shown : 0;
  for (std::size_t i = first; i < runs.size(); ++i) {
    const Score& s = runs[i].score;
    char percent[16];
    std::snprintf(percent, sizeof percent, "%3d%%", s.Percent());
    text += "  " + LocalTime(runs[i].started, "%Y-%m-%d %H:%M") + "  " + Bar(s, charset) + " " +
            percent + " of " + std::to_string(s.asked) + "\n";
  }
  return text;
}

// A text cell of the CSV, appended: one that a spreadsheet would run as a formula gets a
// leading "'", which makes it text there; quoted when it holds a comma, a quote or a line end.
void AppendCsvField(std::string& out, std::string_view field) {
  const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos;
  if (quoted) out += '"';
  // The "'" goes after the opening quote, since a quoted cell must begin with its quote. A formula
  // =A1,"x" comes out as "'=A1,""x""".
  if (RunsAsFormula(field)) out += '\'';
  if (!quoted) {
    out.append(field);
    return;
  }
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

template <typename Number>
void AppendNumber(std::string& out, Number n) {
  // A 64-bit integer takes at most 20 characters with its sign, so to_chars cannot run out of
  // room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

// Times whose day starts are taken apart by the C library (about 30,000 years either side).
constexpr std::int64_t kPlainTimes = 1'000'000'000'000;
constexpr std::int64_t kDaySeconds = 24 * 60 * 60;

}  // namespace

// areas_ and bounds_ get one entry per area in the same order; the counting loops use one index
// for both.
HistoryTally::HistoryTally() : areas_(QuizAreas().size()) {
  for (const StudyArea& area : QuizAreas()) bounds_.emplace_back(area.low, area.high);
}

// True the first time a run number is met, which also counts it in runCount_. Numbers from 0 to
// kDenseRuns are flags in a vector, the others entries of a set.
bool HistoryTally::FirstOfRun(std::int64_t run) {
  if (run >= 0 && run <= kDenseRuns) {
    const auto at = static_cast<std::size_t>(run);
    // At least doubles, so rising run numbers do not resize it each time: runs 1, 2, 3, 4 give
    // sizes 2, 4, 4, 8.
    if (at >= runsSeen_.size()) runsSeen_.resize(std::max(at + 1, 2 * runsSeen_.size()));
    if (runsSeen_[at]) return false;
    runsSeen_[at] = true;
  } else if (!otherRunsSeen_.insert(run).second) {
    return false;
  }
  ++runCount_;
  return true;
}

void HistoryTally::Add(std::int64_t unixTime, int number, bool right, std::int64_t run) {
  // With nothing counted, earliest_ and latest_ hold no time to compare with. This must be tested
  // before all_ takes the answer.
  if (all_.asked == 0) {
    earliest_ = latest_ = unixTime;
  } else {
    earliest_ = std::min(earliest_, unixTime);
    latest_ = std::max(latest_, unixTime);
  }
  all_.Add(right);
  // A number outside the areas, such as 0, counts in the totals but in no area.
  for (std::size_t i = 0; i < bounds_.size(); ++i) {
    if (number >= bounds_[i].first && number <= bounds_[i].second) areas_[i].Add(right);
  }
  if (!right) ++missed_[number];
  // Most answers are of the run before them.
  const bool first = (all_.asked == 1 || run != lastRun_) && FirstOfRun(run);
  // The very first answer has no run before it, hence the asked == 1 above, which lets it through
  // whatever lastRun_ holds.
  lastRun_ = run;
  auto it = lastRuns_.find(run);
  if (it == lastRuns_.end()) {
    // A run met before and not held is numbered before kRunsShown others: it is never shown.
    if (!first) return;
    if (lastRuns_.size() == kRunsShown) {
      // lastRuns_ is sorted by run number and keeps the highest ones. If it is full with runs 4 to
      // 8, run 3 is counted but not held, and run 9 pushes out run 4.
      if (run < lastRuns_.begin()->first) return;
      lastRuns_.erase(lastRuns_.begin());
    }
    // The run's start is the time of the first of its answers added here; later ones do not change
    // it.
    it = lastRuns_.emplace(run, RunScore{run, unixTime, {}}).first;
  }
  it->second.score.Add(right);
}

// Adds the totals of one question, first and last being the times that bound its answers. It
// leaves the runs alone; SetRuns supplies those.
void HistoryTally::AddQuestion(int number, const Score& score, std::int64_t first,
                               std::int64_t last) {
  // Without answers the times mean nothing and must not reach earliest_ and latest_.
  if (score.asked <= 0) return;
  if (all_.asked == 0) {
    earliest_ = first;
    latest_ = last;
  } else {
    earliest_ = std::min(earliest_, first);
    latest_ = std::max(latest_, last);
  }
  all_.asked += score.asked;
  all_.right += score.right;
  for (std::size_t i = 0; i < bounds_.size(); ++i) {
    if (number >= bounds_[i].first && number <= bounds_[i].second) {
      areas_[i].asked += score.asked;
      areas_[i].right += score.right;
    }
  }
  // Makes no entry for a question never missed, since MostMissed would list it with 0 times.
  if (score.asked > score.right) missed_[number] += score.asked - score.right;
}

// Takes back an answer counted before with the same number and result. The times and the runs
// stay, as the tally does not keep what it would need to undo them.
void HistoryTally::Remove(int number, bool right) {
  all_.asked -= 1;
  all_.right -= right ? 1 : 0;
  for (std::size_t i = 0; i < bounds_.size(); ++i) {
    if (number >= bounds_[i].first && number <= bounds_[i].second) {
      areas_[i].asked -= 1;
      areas_[i].right -= right ? 1 : 0;
    }
  }
  // The count goes down only for a wrong answer that has an entry, by the order of the conditions.
  // At 0 the entry goes, so that no question is listed as missed 0 times.
  if (const auto it = missed_.find(number); !right && it != missed_.end() && --it->second == 0) {
    missed_.erase(it);
  }
}

// Replaces the count and the held runs instead of adding to them. last should hold at most
// kRunsShown runs, because Add makes room only when the size equals that limit.
void HistoryTally::SetRuns(std::size_t count, std::map<std::int64_t, RunScore> last) {
  runCount_ = count;
  lastRuns_ = std::move(last);
}

HistoryCsvWriter::HistoryCsvWriter(std::string bankId, const QuestionTexts& questions, Write write)
    : bankId_(std::move(bankId)), questions_(questions), write_(std::move(write)) {
  // The heading waits in out_ like a row, so Finish passes it on even when no answer was added.
  out_ = "time,bank,run,number,question_id,choice,result,seconds,question\n";
}

// Builds the finished cell at the first use of a number and reuses it for later answers to that
// question. A number without a text gets an empty cell.
const std::string& HistoryCsvWriter::QuestionCell(int number) {
  const auto [cell, added] = questionCells_.try_emplace(number);
  if (added) {
    const auto q = questions_.find(number);
    std::string question = q == questions_.end() ? "" : q->second;
    // For a question that is empty or all blanks, npos + 1 wraps to 0 and everything is erased.
    question.erase(question.find_last_not_of(' ') + 1);
    AppendCsvField(cell->second, VisibleText(question, LineEnds::kKept));
  }
  return cell->second;
}

void HistoryCsvWriter::Add(const AnswerRecord& a) {
  // The limits also keep the negation below from overflowing at the lowest 64-bit value.
  if (a.unixTime > -kPlainTimes && a.unixTime < kPlainTimes) {
    // The date once a day, the time of day by arithmetic (UTC has no leap seconds here).
    const std::int64_t day = a.unixTime >= 0 ? a.unixTime / kDaySeconds
                                             : -((-a.unixTime + kDaySeconds - 1) / kDaySeconds);
    if (day != day_) {
      const std::time_t t = static_cast<std::time_t>(day * kDaySeconds);
      std::tm utc{};
      gmtime_r(&t, &utc);
      char date[32];
      date_.assign(date, std::strftime(date, sizeof date, "%Y-%m-%dT", &utc));
      day_ = day;
    }
    // day is rounded down before 1970 too, so second runs from 0 to 86399: time -1 has day -1 and
    // second 86399, which is 23:59:59 on 1969-12-31.
    const int second = static_cast<int>(a.unixTime - day * kDaySeconds);
    // Hours, minutes and seconds: 45296 gives 12, 34 and 56.
    const int parts[] = {second / 3600, second / 60 % 60, second % 60};
    const char clock[] = {static_cast<char>('0' + parts[0] / 10),
                          static_cast<char>('0' + parts[0] % 10),
                          ':',
                          static_cast<char>('0' + parts[1] / 10),
                          static_cast<char>('0' + parts[1] % 10),
                          ':',
                          static_cast<char>('0' + parts[2] / 10),
                          static_cast<char>('0' + parts[2] % 10),
                          'Z',
                          ','};
    out_ += date_;
    // clock has no terminating null, so its size is exactly the text to append, the comma
    // included.
    out_.append(clock, sizeof clock);
  } else {
    const std::time_t t = static_cast<std::time_t>(a.unixTime);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char time[32];
    out_.append(time, std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &utc));
    out_ += ',';
  }
  const std::string& bank = a.bank.empty() ? bankId_ : a.bank;
  // The kept cell includes its comma, so it is empty only before the first row, even when a bank's
  // name is empty.
  if (lastBankCell_.empty() || bank != lastBank_) {
    lastBank_ = bank;
    lastBankCell_.clear();
    AppendCsvField(lastBankCell_, bank);
    lastBankCell_ += ',';
  }
  out_ += lastBankCell_;
  AppendNumber(out_, a.run);
  out_ += ',';
  AppendNumber(out_, a.number);
  out_ += ',';
  AppendCsvField(out_, a.questionId);
  out_ += ',';
  AppendNumber(out_, a.choice);
  out_ += a.right ? ",right," : ",wrong,";
  char seconds[32];
  out_.append(seconds,
              static_cast<std::size_t>(std::snprintf(seconds, sizeof seconds, "%.1f", a.seconds)));
  out_ += ',';
  out_ += QuestionCell(a.number);
  out_ += '\n';
  // Checked after a whole row, so no piece ends inside one.
  if (out_.size() >= kPiece) Flush();
}

// After one failed write nothing more is passed on, but out_ is still emptied, so it does not grow
// through the remaining rows.
void HistoryCsvWriter::Flush() {
  if (!failed_ && !out_.empty() && !write_(out_)) failed_ = true;
  out_.clear();
}

bool HistoryCsvWriter::Finish() {
  Flush();
  return !failed_;
}

// Both limits belong to the area, and the ranges do not overlap, so an answer counts in one area
// at most. The last is open upwards.
std::vector<StudyArea> QuizAreas() {
  return {{"Lower Extremity O&I", 1, 79},
          {"Upper Extremity O&I", 80, 154},
          {"Random Questions", 155, INT_MAX}};
}

std::string SummaryTextFrom(const std::vector<AnswerRecord>& thisRun, const HistoryTally& others,
                            std::int64_t thisRunId, const QuestionTexts& questions,
                            Charset charset) {
  HistoryTally mine;
  for (const AnswerRecord& a : thisRun) mine.Add(a);
  const Score& score = mine.All();
  std::vector<RunScore> runs;
  // The map yields the runs by rising number, the order that the search for this run's place
  // relies on.
  for (const auto& entry : others.LastRuns()) runs.push_back(entry.second);

  std::string text = "Myolex study summary\n";
  if (score.asked == 0) {
    text += "This run: no questions answered\n";
  } else {
    text += "This run: " + ScoreText(score) + "\n" + AreaLines(mine.Areas());
    // In the history's order: before a run numbered after it (another program's, begun since).
    const auto after = thisRunId == 0
                           ? runs.end()
                           : std::find_if(runs.begin(), runs.end(),
                                          [&](const RunScore& r) { return r.run > thisRunId; });
    // Between other runs 4 and 6, run 5 goes before 6; a run with id 0 goes last. thisRun has a
    // first record here, since its score is not empty.
    runs.insert(after, {thisRunId, thisRun.front().unixTime, score});
  }
  text += MissedLines(AllMissed(thisRun, others), questions, charset);
  if (!runs.empty()) text += RunLines(runs, charset);
  return text;
}

// Uses the same steps as the summary's missed lines, so both give the same questions in the same
// order.
std::vector<int> MissedMostOften(const std::vector<AnswerRecord>& thisRun,
                                 const HistoryTally& others) {
  std::vector<int> numbers;
  for (const auto& [number, times] : MostMissed(AllMissed(thisRun, others))) {
    numbers.push_back(number);
  }
  return numbers;
}

std::string SummaryText(const std::vector<AnswerRecord>& thisRun,
                        const std::vector<AnswerRecord>& history, std::int64_t thisRunId,
                        const QuestionTexts& questions, Charset charset) {
  HistoryTally others;
  for (const AnswerRecord& a : history) {
    // Leaves out this run's own answers, which SummaryTextFrom adds from thisRun. With id 0
    // nothing is left out.
    if (thisRunId == 0 || a.run != thisRunId) others.Add(a);
  }
  return SummaryTextFrom(thisRun, others, thisRunId, questions, charset);
}

std::string HistoryTextFrom(const HistoryTally& all, const QuestionTexts& questions,
                            Charset charset) {
  const auto answers = static_cast<std::size_t>(all.All().asked);
  if (answers == 0) return "Myolex study history: no answers kept yet for this question bank\n";
  const std::size_t runCount = all.RunCount();
  std::vector<RunScore> runs;
  for (const auto& entry : all.LastRuns()) runs.push_back(entry.second);
  // By time: after a clock moved back the last answer kept is not the latest.
  std::string text =
      "Myolex study history: " + std::to_string(answers) + (answers == 1 ? " answer" : " answers") +
      " in " + std::to_string(runCount) + (runCount == 1 ? " run" : " runs") + ", " +
      LocalTime(all.Earliest(), "%Y-%m-%d") + " to " + LocalTime(all.Latest(), "%Y-%m-%d") + "\n";
  text += "All runs: " + ScoreText(all.All()) + "\n" + AreaLines(all.Areas());
  text += MissedLines(all.Missed(), questions, charset);
  text += RunLines(runs, charset);
  return text;
}

std::string HistoryText(const std::vector<AnswerRecord>& history, const QuestionTexts& questions,
                        Charset charset) {
  HistoryTally all;
  for (const AnswerRecord& a : history) all.Add(a);
  return HistoryTextFrom(all, questions, charset);
}

std::string HistoryCsv(const std::vector<AnswerRecord>& history, const std::string& bankId,
                       const QuestionTexts& questions) {
  std::string csv;
  HistoryCsvWriter writer(bankId, questions, [&csv](std::string_view piece) {
    csv.append(piece);
    return true;
  });
  for (const AnswerRecord& a : history) writer.Add(a);
  // Brings out the rows still waiting. Its result needs no look, as the write function above
  // always returns true.
  writer.Finish();
  return csv;
}

// eighths must lie between 0 and 8 * kBarCells; beyond that the count of padding blanks would go
// negative and become a huge size. The bar is always kBarCells characters wide.
std::string BarOfEighths(int eighths, Charset charset) {
  static constexpr const char* kEighths[] = {"", "▏", "▎", "▍", "▌", "▋", "▊", "▉"};
  if (charset == Charset::kAscii) {
    // Rounds to whole cells, halves up: 11 eighths give 1 cell, 12 give 2.
    const int cells = (eighths + 4) / 8;
    return std::string(static_cast<std::size_t>(cells), '#') +
           std::string(static_cast<std::size_t>(kBarCells - cells), ' ');
  }
  std::string bar;
  for (int i = 0; i < eighths / 8; ++i) bar += "█";
  bar += kEighths[eighths % 8];
  // Counts cells because bar.size() counts bytes, three for each block character. 27 eighths are 3
  // full blocks and a part of 3 eighths, so 4 cells.
  const int cells = eighths / 8 + (eighths % 8 != 0 ? 1 : 0);
  bar.append(static_cast<std::size_t>(kBarCells - cells), ' ');
  return bar;
}

}  // namespace myolex::study
