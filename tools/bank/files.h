// The files the tool reads and writes: a bounded read of the input, and an output that never
// destroys the input, a device or a file's mode.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "result.h"

namespace myolex::bank {

// The largest input the tool reads. A full bank (9,999 questions of 5 + 255 + 5 x 150
// characters, each at most 3 bytes of UTF-8, quoted, with CRLF) takes about 30.4 MB; anything
// larger than twice that is no question bank.
inline constexpr std::size_t kMaxInputBytes = std::size_t{64} << 20;

// All of path ("-": standard input; at most kMaxInputBytes), or a fault whose message ("is a
// directory, not a CSV file", "cannot be read (...)", ...) is for "FILE: message".
Result<std::string> ReadInput(const std::string& path);

// Whether check is to open path as a database, by its first bytes: an SQLite database, a file
// that cannot be opened (the store says why), and binary data that is no spreadsheet's file;
// an empty file by its name (not ending in ".csv"). Anything else is a bank's text.
bool IsDatabaseInput(const std::string& path);

// Where an output file goes, decided before anything is written. A regular file (through any
// links) or no file gets a new file beside it that is renamed into place, with the old file's
// mode and owner; a character device or a FIFO is written straight into; the input itself, a
// directory and any other kind of file are refused.
class OutputTarget {
 public:
  // Decides how to write path, which must not be inputPath ("-": standard input); the fault
  // says why not: the input itself is wrong usage, a file the tool will not write a data fault.
  // Its message names path.
  Result<> Plan(const std::string& path, const std::string& inputPath);
  // True for a device or a FIFO, written straight into (opening it may wait for a reader).
  bool Straight() const { return straight_; }

  // Writes bytes to the planned target; the fault's message is for "FILE: message".
  Result<> Write(std::string_view bytes);
  // Writes the planned target through fill, which writes a whole file at the path it is given
  // (a new empty file: beside the target, or for a device or a FIFO a temporary one whose bytes
  // are then sent) or fails with the reason as its message. The fault's message is for
  // "FILE: message".
  using Filler = std::function<Result<>(const std::string& path)>;
  Result<> WriteFile(const Filler& fill);

 private:
  // Fills a new file beside the target (its descriptor and path) and renames it into place.
  Result<> WriteBeside(const std::function<Result<>(int fd, const std::string& path)>& fill);
  Result<> WriteStraight(std::string_view bytes);

  std::string path_;       // the file written: path as given, or the file its links lead to
  bool straight_ = false;  // written straight into (a device or a FIFO)
  bool exists_ = false;    // a regular file is replaced; old_ then holds its status
  struct stat old_ {};
};

}  // namespace myolex::bank
