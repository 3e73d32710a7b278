// Missions and pictures for the command-line and replay tests: a copy of a reference
// mission (with a line of its observer file swapped when a test needs it), a slow mission,
// the estimate lines of a log, and an independent image reader (ImageMagick).
#pragma once

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

// Copies observer.txt and data.txt of a reference mission into folder; a line number
// above 0 replaces that line (counted from 1) of observer.txt with the given text.
inline void copy_mission(const char* name, const fs::path& folder, int line = 0,
                         const std::string& replacement = "") {
  fs::copy_file(reference_mission(name) / "data.txt", folder / "data.txt",
                fs::copy_options::overwrite_existing);
  std::istringstream in(read_file(reference_mission(name) / "observer.txt"));
  std::string text;
  int n = 0;
  for (std::string l; std::getline(in, l);) text += (++n == line ? replacement : l) + "\n";
  write_file(folder / "observer.txt", text);
}

// A mission that takes a second or more, for tests that stop a run part-way: the pool
// example with the budgets of its pavings raised.
inline void copy_slow_mission(const fs::path& folder) {
  const fs::path pool = fs::path(TAVORIN_SOURCE_DIR) / "examples" / "pool";
  fs::copy_file(pool / "data.txt", folder / "data.txt", fs::copy_options::overwrite_existing);
  std::istringstream in(read_file(pool / "observer.txt"));
  std::string text;
  for (std::string l; std::getline(in, l);) {
    if (l.find("% static_bisections") != std::string::npos) l = "600 % static_bisections";
    if (l.find("% dynamic_bisections") != std::string::npos) l = "300 % dynamic_bisections";
    text += l + "\n";
  }
  write_file(folder / "observer.txt", text);
}

// Log lines that carry an estimate: the static lines and the dynamic ones.
inline int estimate_lines(const std::string& log) {
  std::istringstream in(log);
  int n = 0;
  for (std::string l; std::getline(in, l);)
    if (l.rfind("xhat=", 0) == 0 || l.rfind("i=", 0) == 0) ++n;
  return n;
}

// What an independent reader (ImageMagick) sees in each file, one line per file: the
// format (BMP of any header version, PNG), width, height, and "drawn" when some pixel is
// not white, else "white".
inline std::vector<std::string> probe_images(const std::vector<fs::path>& files) {
  std::string command = "identify -format '%m %w %h %[fx:minima.r<1||minima.g<1||minima.b<1]\\n'";
  for (const fs::path& f : files) command += " '" + f.string() + "'";
  std::vector<std::string> lines;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return lines;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::string format;
    int width = 0, height = 0, drawn = 0;
    in >> format >> width >> height >> drawn;
    if (format.rfind("BMP", 0) == 0) format = "BMP";
    lines.push_back(format + " " + std::to_string(width) + " " + std::to_string(height) + " " +
                    (drawn ? "drawn" : "white"));
  }
  ::pclose(pipe);
  return lines;
}
