// The outputs kept under tests/data/golden for every example and test mission: the log byte
// for byte, each bitmap through the SHA-256 of its bytes, and, when that differs, pixel by
// pixel against the kept PNG copy, so that a failure says where a picture changed.
// scripts/update-golden.sh rewrites them. Needs Qt (QtGui) to read the pictures.
#pragma once

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QImage>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "plot/frames.h"
#include "support/files.h"

struct golden_mission {
  const char* name;   // the folder under tests/data/golden
  const char* input;  // the mission folder, relative to the source tree
};

inline const golden_mission golden_missions[] = {
    {"pool", "examples/pool"},
    {"pillars", "examples/pillars"},
    {"lshape", "examples/lshape"},
    {"pool-1", "tests/data/reference/pool-1"},
    {"tiny-1", "tests/data/reference/tiny-1"},
    {"lshape-no-outliers", "tests/data/missions/lshape-no-outliers"},
};

inline std::filesystem::path golden_input(const golden_mission& m) {
  return std::filesystem::path(TAVORIN_SOURCE_DIR) / m.input;
}

namespace golden_detail {
// "hash  file" lines, as sha256sum writes them.
inline std::map<std::string, std::string> read_hashes(const std::filesystem::path& file) {
  std::map<std::string, std::string> hashes;
  std::istringstream in(read_file(file));
  std::string hash, name;
  while (in >> hash >> name) hashes[name] = hash;
  return hashes;
}

inline std::string sha256_of(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

// Where two pictures part: the number of pixels that differ and the first of them.
inline std::string pixel_difference(const std::filesystem::path& written,
                                    const std::filesystem::path& expected) {
  const QImage a =
      QImage(QString::fromStdString(written.string())).convertToFormat(QImage::Format_RGB32);
  const QImage b =
      QImage(QString::fromStdString(expected.string())).convertToFormat(QImage::Format_RGB32);
  if (a.size() != b.size()) return "the sizes differ";
  long long differing = 0;
  std::string first;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y) && differing++ == 0)
        first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return std::to_string(differing) + " pixels differ" + first;
}
}  // namespace golden_detail

// Compares info.txt and the nine bitmaps in folder with those kept for m.
inline ::testing::AssertionResult matches_golden(const std::filesystem::path& folder,
                                                 const golden_mission& m) {
  using namespace golden_detail;
  const std::filesystem::path golden = std::filesystem::path(TAVORIN_TEST_DATA) / "golden" / m.name;
  bool same = true;
  std::string failures;
  if (read_file(folder / "info.txt") != read_file(golden / "info.txt")) {
    same = false;
    failures += "\n  info.txt differs from the kept log";
  }
  const std::map<std::string, std::string> hashes = read_hashes(golden / "bitmaps.sha256");
  for (const pane_layout& p : pane_layouts) {
    const auto kept = hashes.find(p.file);
    if (kept == hashes.end()) {
      same = false;
      failures += std::string("\n  ") + p.file + " has no kept hash";
    } else if (sha256_of(read_file(folder / p.file)) != kept->second) {
      same = false;
      failures +=
          std::string("\n  ") + p.file + " differs from the kept bitmap: " +
          pixel_difference(folder / p.file,
                           golden / std::filesystem::path(p.file).replace_extension(".png"));
    }
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the outputs of " << m.name << " in " << folder.string()
                                       << " are not the kept ones:" << failures;
}
