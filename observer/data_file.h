// Reading the two mission files: lines come in pieces of at most 255 characters, lines
// whose first character is "%" are comments, and numbers are scanned the way the C
// library's "%d" and "%lf" scan them, always with "." as the decimal point. A UTF-8
// byte-order mark that opens a file is left out, as editors on Windows write one.
#pragma once

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// Bad input: names the file, the line (0 when the file as a whole is at fault) and
// what was expected there.
class input_error : public std::runtime_error {
 public:
  input_error(std::filesystem::path file, int line, const std::string& expected);
  const std::filesystem::path& file() const { return file_; }
  int line() const { return line_; }

 private:
  std::filesystem::path file_;
  int line_;
};

// A line that was read but that the reading had to repair, or that the model will not
// take as it stands: the file, its line (counted from 1) and what was seen there.
struct input_warning {
  std::filesystem::path file;
  int line = 0;
  std::string what;
  // "file:line: what", as input_error puts it.
  std::string text() const;
};

class data_file {
 public:
  // Throws input_error when the file cannot be opened for reading.
  explicit data_file(const std::filesystem::path& path);
  ~data_file();
  data_file(const data_file&) = delete;
  data_file& operator=(const data_file&) = delete;

  // Reads the next piece that is not a comment into buffer. At end of file it returns
  // false and the buffer keeps what it held; a read that fails throws input_error.
  bool read_data_line(char (&buffer)[256]);
  // The line the last piece came from, counted from 1.
  int line() const { return line_; }
  // Whether the last piece is the rest of a comment line longer than a piece.
  bool continues_comment() const { return long_comment_line_ == line_; }
  const std::filesystem::path& path() const { return path_; }

  [[noreturn]] void fail(const std::string& expected) const;
  // Notes a warning on the line of the last piece. A line longer than a piece is noted by
  // read_data_line itself, once.
  void warn(const std::string& what);
  const std::vector<input_warning>& warnings() const { return warnings_; }

 private:
  bool read_piece(char (&piece)[256]);

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  bool at_start_ = true;
  bool piece_ends_line_ = false;
  int line_ = 0;
  int next_line_ = 1;
  int long_line_noted_ = 0;
  int long_comment_line_ = 0;
  std::vector<input_warning> warnings_;
};

// Scan up to n values from the start of text, as a run of "%lf" (or "%d") conversions
// would; returns how many were read before the first that failed.
int scan_reals(const char* text, double* values, int n);
// The same, with end set to where the scan stopped: after the last value read.
int scan_reals(const char* text, double* values, int n, const char*& end);
int scan_ints(const char* text, int* values, int n);
