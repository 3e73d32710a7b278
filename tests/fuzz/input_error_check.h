// What every refusal of a fuzzed file must give: a message that starts with the file's path
// (and the line, when there is one) and a line the file can have, 0 for the file as a whole
// and at most one past its last line for a file that ends early. A refusal that breaks this
// stops the fuzzer as a crash would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "observer/data_file.h"

// The lines of a file of these bytes, a last line without a newline included.
inline int line_count(const std::uint8_t* data, std::size_t size) {
  const auto newlines = std::count(data, data + size, '\n');
  return static_cast<int>(newlines) + (size > 0 && data[size - 1] != '\n' ? 1 : 0);
}

// files: the paths the run may name, each with the line count of its bytes.
inline void check_refusal(const input_error& e,
                          std::initializer_list<std::pair<std::filesystem::path, int>> files) {
  for (const auto& [path, lines] : files) {
    if (e.file() != path) continue;
    std::string where = path.string();
    if (e.line() > 0) where += ":" + std::to_string(e.line());
    where += ": ";
    if (std::string(e.what()).rfind(where, 0) == 0 && e.line() >= 0 && e.line() <= lines + 1)
      return;
    std::fprintf(stderr, "refusal at line %d of a file of %d lines: %s\n", e.line(), lines,
                 e.what());
    std::abort();
  }
  std::fprintf(stderr, "refusal names another file: %s\n", e.what());
  std::abort();
}
