// The tool's standard output and error: written straight to their descriptors, with every
// failed write remembered, and text that could steer a terminal shown as codes.
#pragma once

#include <streambuf>
#include <string>
#include <string_view>

#include "result.h"

namespace myolex::bank {

// A stream buffer writing to a file descriptor. Invariants: pending_ holds what is not yet
// written; written_ holds the fault of the first failed write (fine while none failed), after
// which nothing more is written. When `shown`, text passes through VisibleText (line ends kept),
// cut only between whole UTF-8 sequences; when `lineBuffered`, every complete line is written at
// once.
class FdOutput : public std::streambuf {
 public:
  FdOutput(int fd, bool shown, bool lineBuffered);
  ~FdOutput() override;
  FdOutput(const FdOutput&) = delete;
  FdOutput& operator=(const FdOutput&) = delete;

  // Writes everything pending; fine, or the fault of the first failed write (its message is
  // strerror's).
  Result<> Finish();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  void Drain(bool all);

  int fd_;
  bool shown_;
  bool lineBuffered_;
  std::string pending_;
  Result<> written_;
};

// Writes all of bytes to fd (retrying short writes and interruptions); a failure's message is
// strerror's.
Result<> WriteAll(int fd, std::string_view bytes);

}  // namespace myolex::bank
