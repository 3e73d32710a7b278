#include "observer/data_file.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace {
std::string describe(const std::filesystem::path& file, int line, const std::string& expected) {
  std::string where = file.string();
  if (line > 0) {
    where.push_back(':');
    where.append(std::to_string(line));
  }
  where.append(": ");
  where.append(expected);
  return where;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* skip_spaces(const char* p) {
  while (is_space(*p)) ++p;
  return p;
}

locale_t c_numbers() {
  static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  return c;
}

// One "%lf" conversion at p; returns the end of the number, or nullptr when none is there.
const char* scan_real(const char* p, double& value) {
  p = skip_spaces(p);
  const char* end = p + std::strlen(p);
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // from_chars takes no sign of its own once we took one.
  if (*p == '+' || *p == '-') return nullptr;
  // A hexadecimal number, which "%lf" reads and from_chars would read as its "0" alone.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    char* stop = nullptr;
    const double v = strtod_l(p, &stop, c_numbers());
    value = negative ? -v : v;
    return stop;
  }
  double v = 0;
  auto [ptr, ec] = std::from_chars(p, end, v, std::chars_format::general);
  if (ptr == p) return nullptr;
  // Out of range still consumed the digits, as strtod does, but from_chars leaves the
  // value alone; strtod in the "C" locale gives +-HUGE_VAL or 0 for them.
  if (ec == std::errc::result_out_of_range)
    v = strtod_l(std::string(p, ptr).c_str(), nullptr, c_numbers());
  value = negative ? -v : v;
  return ptr;
}

const char* scan_int(const char* p, int& value) {
  p = skip_spaces(p);
  const char* end = p + std::strlen(p);
  const char* digits = p;
  if (*digits == '+') ++digits;
  if (digits != p && *digits == '-') return nullptr;
  auto [ptr, ec] = std::from_chars(digits, end, value);
  if (ptr == digits || ec != std::errc()) return nullptr;
  return ptr;
}
}  // namespace

input_error::input_error(std::filesystem::path file, int line, const std::string& expected)
    : std::runtime_error(describe(file, line, expected)), file_(std::move(file)), line_(line) {}

std::string input_warning::text() const { return describe(file, line, what); }

data_file::data_file(const std::filesystem::path& path) : path_(path) {
  file_ = std::fopen(path.c_str(), "r");
  if (file_ == nullptr) {
    const std::string reason = std::strerror(errno);
    throw input_error(path, 0, "cannot be opened for reading (" + reason + ")");
  }
}

data_file::~data_file() {
  if (file_) std::fclose(file_);
}

// The file's next piece, as one fgets reads it. Before the first, a byte-order mark is
// taken off the file; the bytes of a false start begin the first piece, which then ends
// where it would have ended.
bool data_file::read_piece(char (&piece)[256]) {
  std::size_t taken = 0;
  if (at_start_) {
    at_start_ = false;
    for (const char mark : {'\xEF', '\xBB', '\xBF'}) {
      const int c = std::getc(file_);
      if (c == static_cast<unsigned char>(mark)) {
        piece[taken++] = mark;
        continue;
      }
      if (c != EOF) std::ungetc(c, file_);
      break;
    }
    if (taken == 3) taken = 0;
  }
  // As fgets reads: up to the newline, which is kept, or 255 bytes; but counted, so that a
  // NUL byte inside a line does not hide its newline from the count of lines.
  int c = 0;
  while (taken < sizeof piece - 1 && (c = getc_unlocked(file_)) != EOF) {
    piece[taken++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  piece[taken] = '\0';
  piece_ends_line_ = taken > 0 && piece[taken - 1] == '\n';
  return taken > 0 && !std::ferror(file_);
}

bool data_file::read_data_line(char (&buffer)[256]) {
  char piece[256];
  bool read = false;
  do {
    read = read_piece(piece);
    if (!read) {
      // A read that fails is not the end of the file (a folder opens but cannot be read).
      if (std::ferror(file_))
        throw input_error(path_, next_line_,
                          std::string("cannot be read (") + std::strerror(errno) + ")");
      break;
    }
    line_ = next_line_;
    if (piece[0] == '%' && !piece_ends_line_) long_comment_line_ = line_;
    if (piece_ends_line_) {
      ++next_line_;
    } else if (std::strlen(piece) == sizeof piece - 1 && long_line_noted_ != line_) {
      long_line_noted_ = line_;
      warnings_.push_back({path_, line_,
                           "is longer than 255 characters; each piece of 255 is read as a line "
                           "of its own"});
    }
  } while (piece[0] == '%');
  if (read) std::memcpy(buffer, piece, sizeof piece);
  return read;
}

void data_file::fail(const std::string& expected) const {
  throw input_error(path_, line_, expected);
}

void data_file::warn(const std::string& what) { warnings_.push_back({path_, line_, what}); }

namespace {
// A run of conversions that stops at the first one that fails; end is then where it
// stopped.
template <class T, class ScanOne>
int scan_run(const char* text, T* values, int n, ScanOne scan_one, const char*& end) {
  end = text;
  for (int i = 0; i < n; ++i) {
    const char* p = scan_one(end, values[i]);
    if (p == nullptr) return i;
    end = p;
  }
  return n;
}

template <class T, class ScanOne>
int scan_run(const char* text, T* values, int n, ScanOne scan_one) {
  const char* end = nullptr;
  return scan_run(text, values, n, scan_one, end);
}
}  // namespace

int scan_reals(const char* text, double* values, int n) {
  return scan_run(text, values, n, scan_real);
}

int scan_reals(const char* text, double* values, int n, const char*& end) {
  return scan_run(text, values, n, scan_real, end);
}

int scan_ints(const char* text, int* values, int n) { return scan_run(text, values, n, scan_int); }
