// The tool's standard output and error: written straight to their descriptors, with every
// failed write remembered, and text that could steer a terminal shown as codes.
#pragma once

#include <streambuf>
#include <string>
#include <string_view>

namespace myolex::bank {

// A stream buffer writing to a file descriptor. Invariants: pending_ holds what is not yet
// written; error_ is the errno of the first failed write (0 while none failed), after which
// nothing more is written. When `shown`, text passes through VisibleText (line ends kept), cut only
// between whole UTF-8 sequences; when `lineBuffered`, every complete line is written at once.
class FdOutput : public std::streambuf {
 public:
  FdOutput(int fd, bool shown, bool lineBuffered);
  ~FdOutput() override;
  FdOutput(const FdOutput&) = delete;
  FdOutput& operator=(const FdOutput&) = delete;

  // Writes everything pending; the errno of the first failed write, or 0.
  int Finish();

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
  int error_ = 0;
};

// Writes all of bytes to fd (retrying short writes and interruptions); the errno of a failure,
// or 0.
int WriteAll(int fd, std::string_view bytes);

}  // namespace myolex::bank
