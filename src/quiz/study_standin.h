// TEMPORARY stand-in for the history library being built beside this work; deleted when it lands.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace myolex::study {

struct AnswerRecord {
  std::int64_t unixTime = 0;
  int number = 0;
  std::string questionId;
  int choice = 0;
  bool right = false;
  double seconds = 0;
};

class History {
 public:
  static History Open(const std::string& bankId, const std::string& path) {
    History h;
    h.bankId_ = bankId;
    h.path_ = path;
    return h;
  }
  void Record(const AnswerRecord& a) { answers_.push_back(a); }
  std::vector<AnswerRecord> Answers() const { return answers_; }
  const std::string& Problem() const { return problem_; }

 private:
  std::string bankId_, path_, problem_;
  std::vector<AnswerRecord> answers_;
};

inline std::string QuestionIdentity(const std::array<std::string, 7>& row) {
  std::uint64_t h = 1469598103934665603ull;
  for (const std::string& c : row) {
    for (char ch : c) h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    h = (h ^ 0xFF) * 1099511628211ull;
  }
  return std::to_string(h);
}

inline std::string BankIdentity(const std::vector<std::array<std::string, 7>>& rows) {
  std::string all;
  for (const auto& r : rows) all += QuestionIdentity(r) + ",";
  return QuestionIdentity({all, "", "", "", "", "", ""});
}

class Schedule {
 public:
  Schedule(const std::vector<AnswerRecord>& answers, std::int64_t now) : now_(now) {
    for (const AnswerRecord& a : answers) {
      int& box = boxes_[a.questionId];
      box = a.right ? std::min(5, std::max(box, 1) + 1) : 1;
      last_[a.questionId] = a.unixTime;
    }
  }
  int Box(const std::string& id) const {
    const auto it = boxes_.find(id);
    return it == boxes_.end() ? 1 : it->second;
  }
  std::vector<int> Order(const std::vector<std::pair<int, std::string>>& numbersAndIds,
                         std::uint64_t seed) const {
    std::vector<std::pair<std::pair<int, std::int64_t>, int>> keyed;
    std::uint64_t x = seed;
    for (const auto& [n, id] : numbersAndIds) {
      x = x * 6364136223846793005ull + 1442695040888963407ull;
      const auto seen = last_.find(id);
      const bool missed = seen != last_.end() && Box(id) == 1;
      keyed.push_back({{missed ? 0 : 1, seen == last_.end() ? -1 : seen->second}, n});
    }
    std::stable_sort(keyed.begin(), keyed.end());
    std::vector<int> out;
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
  }

 private:
  std::int64_t now_;
  std::map<std::string, int> boxes_;
  std::map<std::string, std::int64_t> last_;
};

}  // namespace myolex::study
