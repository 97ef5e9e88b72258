// The reports of what is due: "myolex --history --due", its CSV, and the summary's line.
#include "study/memory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace myolex::study {
namespace {

// Turns the memory states of answered questions into a CSV, a text report with bar charts, and a
// one-line summary. The chart and the summary both take their counts from DueByDay, so they agree
// on what is due on which day, while the CSV writes the stored values without counting. The
// current time is passed in by the caller, so the same input gives the same text.
void AppendTime(std::string& out, std::int64_t unixTime) {
  const auto t = static_cast<std::time_t>(unixTime);
  std::tm utc{};
  char text[40];
  // Fails when the year does not fit std::tm; the raw seconds are then written, so the field is
  // not left empty.
  if (gmtime_r(&t, &utc) == nullptr) {
    out += std::to_string(unixTime);
    return;
  }
  out.append(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc));
}

void AppendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

// The fewest digits that read back as the same double (not every C++ library's to_chars takes
// a double).
void AppendNumber(std::string& out, double n) {
  char digits[32];
  // 0.1 already reads back at 15 digits and stays "0.1"; 0.1 + 0.2 needs 17 and gives
  // 0.30000000000000004. 17 digits are enough for any finite double.
  for (int precision = 15; precision <= 17; ++precision) {
    std::snprintf(digits, sizeof digits, "%.*g", precision, n);
    if (std::strtod(digits, nullptr) == n) break;
  }
  out += digits;
}

// A bar of count out of most, the chart's width for most, in eighths of a cell (in ASCII, in
// whole cells); at least a sliver for a count above 0.
std::string CountBar(int count, int most, Charset charset) {
  // Adding most before dividing by 2 * most rounds to the nearest eighth. With kBarCells at 10, 1
  // of 3 would be (160 + 3) / 6 = 27 eighths. A count equal to most gives exactly the full width.
  int eighths = most == 0 ? 0 : (2 * count * kBarCells * 8 + most) / (2 * most);
  // One ASCII cell is 8 eighths, so a smaller minimum would be less than a cell there.
  if (count > 0) eighths = std::max(eighths, charset == Charset::kAscii ? 8 : 1);
  return BarOfEighths(eighths, charset);
}

// Text already at or over the width is returned uncut.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string DayName(int day) {
  return day == 0 ? "today" : day == 1 ? "tomorrow" : "in " + std::to_string(day) + " days";
}

}  // namespace

// Both low and high are included. If today is day 100, a question due on day 98 counts at index 0,
// one due on day 103 at index 3, and one due on day 108 is left out.
DueDays DueByDay(const std::vector<DueQuestion>& answered, int low, int high, std::int64_t now) {
  DueDays days{};
  const std::int64_t today = Fsrs::Day(now);
  for (const DueQuestion& q : answered) {
    if (q.number < low || q.number > high) continue;
    // Clamped before the cast to an index below: a negative difference would turn into a huge
    // unsigned value.
    const std::int64_t ahead = std::max<std::int64_t>(Fsrs::Day(q.state.due) - today, 0);
    if (ahead < static_cast<std::int64_t>(days.size())) ++days[static_cast<std::size_t>(ahead)];
  }
  return days;
}

std::string DueCsv(const std::vector<DueQuestion>& answered) {
  // The names must stay in the order of the appends below. No field written here can hold a comma,
  // so none is quoted.
  std::string out = "number,question_id,reviews,lapses,stability,difficulty,last_review,due\n";
  for (const DueQuestion& q : answered) {
    AppendNumber(out, q.number);
    out += ',';
    out += q.questionId;  // hexadecimal digits: nothing to quote
    out += ',';
    AppendNumber(out, q.state.reviews);
    out += ',';
    AppendNumber(out, q.state.lapses);
    out += ',';
    AppendNumber(out, q.state.stability);
    out += ',';
    AppendNumber(out, q.state.difficulty);
    out += ',';
    AppendTime(out, q.state.lastReview);
    out += ',';
    AppendTime(out, q.state.due);
    out += '\n';
  }
  return out;
}

// Works in two passes: the first counts the due days of every area to find the largest count, the
// second writes the text. Bars are thus on one scale and can be compared between areas.
std::string DueText(const std::vector<DueQuestion>& answered, const std::vector<int>& bankNumbers,
                    std::int64_t now, const Fsrs& fsrs, Charset charset) {
  const std::vector<StudyArea> areas = QuizAreas();
  std::vector<DueDays> due(areas.size());
  int most = 0;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    due[i] = DueByDay(answered, areas[i].low, areas[i].high, now);
    most = std::max(most, *std::max_element(due[i].begin(), due[i].end()));
  }
  const auto percent = [](double share) { return std::to_string(std::lround(100 * share)) + "%"; };
  // Summed over all answered questions, including any whose number lies in no area.
  double recallSum = 0;
  for (const DueQuestion& q : answered) recallSum += fsrs.Retrievability(q.state, now);
  std::string text = "Myolex study schedule: " + std::to_string(answered.size()) + " of " +
                     std::to_string(bankNumbers.size()) + " questions answered";
  // With nothing answered there is no mean, and the division would be by zero.
  if (!answered.empty()) {
    text += ", mean predicted retention now " +
            percent(recallSum / static_cast<double>(answered.size()));
  }
  text += "\n";
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const StudyArea& area = areas[i];
    const auto inArea = [&](int n) { return n >= area.low && n <= area.high; };
    const auto questions = std::count_if(bankNumbers.begin(), bankNumbers.end(), inArea);
    // An area the bank has no questions in is left out of the report altogether.
    if (questions == 0) continue;
    int count = 0;
    double sum = 0;
    for (const DueQuestion& q : answered) {
      if (!inArea(q.number)) continue;
      ++count;
      sum += fsrs.Retrievability(q.state, now);
    }
    text +=
        area.name + ": " + std::to_string(count) + " of " + std::to_string(questions) + " answered";
    // An area not yet answered gets its heading alone: no mean, which would divide by zero, and no
    // empty chart.
    if (count == 0) {
      text += "\n";
      continue;
    }
    text += ", mean predicted retention now " + percent(sum / count) + "\n";
    for (int day = 0; day < static_cast<int>(due[i].size()); ++day) {
      const int n = due[i][static_cast<std::size_t>(day)];
      // Room for any 32-bit int: at most 11 characters and the terminator. Counts over four digits
      // widen the line and are not cut.
      char number[16];
      std::snprintf(number, sizeof number, "%4d", n);
      text +=
          "  " + Padded(DayName(day), 11) + " " + CountBar(n, most, charset) + " " + number + "\n";
    }
  }
  return text;
}

// Overdue questions are part of the "today" figure; the seven figures after it start with tomorrow
// and carry no labels, so zeros are printed to keep each in its place.
std::string DueLine(const std::vector<DueQuestion>& answered, const StudyArea& area,
                    std::int64_t now) {
  const DueDays days = DueByDay(answered, area.low, area.high, now);
  std::string line =
      "Due in the next 7 days, " + area.name + ": " + std::to_string(days[0]) + " today, then";
  for (std::size_t day = 1; day < days.size(); ++day) line += " " + std::to_string(days[day]);
  return line + "\n";
}

}  // namespace myolex::study
