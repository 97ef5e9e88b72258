// How every step of myolex-bank says how it went: a Result holds what the step made, or the
// Fault that stopped it (the exit status it leads to and the message that says why). The tool's
// run turns the command's Result into its last message and its exit status, in one place.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace myolex::bank {

// Every exit status of myolex-bank.
enum class ToolStatus : int {
  kFine = 0,        // the command did what it was asked
  kDataFaults = 1,  // faults in the data, or a file that cannot be read or written
  kUsage = 2,       // a wrong command line, or an output file that is also the input
};

// What stopped a step: its message is a line without the tool's name in front.
struct Fault {
  ToolStatus status = ToolStatus::kDataFaults;
  std::string message;
};

// A fault in the data (or a file), the most common kind.
inline Fault DataFault(std::string message) {
  return {ToolStatus::kDataFaults, std::move(message)};
}

// The value of a step that went well, or its fault.
template <class T = void>
class [[nodiscard]] Result {
 public:
  Result(T value) : held_(std::move(value)) {}      // NOLINT: a value is a result
  Result(Fault fault) : held_(std::move(fault)) {}  // NOLINT: so is a fault

  bool ok() const { return held_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& operator*() { return std::get<0>(held_); }
  const T& operator*() const { return std::get<0>(held_); }
  T* operator->() { return &std::get<0>(held_); }
  const T* operator->() const { return &std::get<0>(held_); }
  // Only when !ok().
  const Fault& fault() const { return std::get<1>(held_); }

 private:
  std::variant<T, Fault> held_;
};

// A step that makes nothing: fine, or its fault.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Fault fault) : fault_(std::move(fault)), ok_(false) {}  // NOLINT: a fault is a result

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  // Only when !ok().
  const Fault& fault() const { return fault_; }

 private:
  Fault fault_;
  bool ok_ = true;
};

// The fault of a result that is not ok, with more put in front of its message ("PATH: ").
template <class T>
Fault Prefixed(const std::string& before, const Result<T>& result) {
  return {result.fault().status, before + result.fault().message};
}

}  // namespace myolex::bank
