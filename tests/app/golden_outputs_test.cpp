// Every example and test mission replayed headless must write the log and the nine bitmaps
// that are kept under tests/data/golden: the log byte for byte, each bitmap through the
// SHA-256 of its bytes, and, when that differs, pixel by pixel against the PNG copy so that
// a failure says where the picture changed. scripts/update-golden.sh rewrites them.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QImage>
#include <map>
#include <sstream>
#include <string>

#include "app/headless_run.h"
#include "mission_copy.h"

namespace {
struct golden_mission {
  const char* name;
  const char* input;  // relative to the source tree
};

const golden_mission golden_missions[] = {
    {"pool", "examples/pool"},
    {"pillars", "examples/pillars"},
    {"lshape", "examples/lshape"},
    {"pool-1", "tests/data/reference/pool-1"},
    {"tiny-1", "tests/data/reference/tiny-1"},
    {"lshape-no-outliers", "tests/data/missions/lshape-no-outliers"},
};

class silent_status : public mission_status {
 public:
  void show(const std::string&, bool) override {}
};

// "hash  file" lines, as sha256sum writes them.
std::map<std::string, std::string> read_hashes(const fs::path& file) {
  std::map<std::string, std::string> hashes;
  std::istringstream in(read_file(file));
  std::string hash, name;
  while (in >> hash >> name) hashes[name] = hash;
  return hashes;
}

std::string sha256_of(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

// Where two pictures part: the number of pixels that differ and the first of them.
std::string pixel_difference(const fs::path& written, const fs::path& expected) {
  const QImage a =
      QImage(QString::fromStdString(written.string())).convertToFormat(QImage::Format_RGB32);
  const QImage b =
      QImage(QString::fromStdString(expected.string())).convertToFormat(QImage::Format_RGB32);
  if (a.size() != b.size()) return "the sizes differ";
  long long differing = 0;
  std::string first;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        if (differing++ == 0)
          first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
  return std::to_string(differing) + " pixels differ" + first;
}

class GoldenOutputs : public ::testing::TestWithParam<golden_mission> {};

TEST_P(GoldenOutputs, LogAndBitmapsAreTheKeptOnes) {
  const golden_mission& m = GetParam();
  const fs::path golden = fs::path(TAVORIN_TEST_DATA) / "golden" / m.name;
  scratch_folder out;
  headless_options options;
  options.paths = {fs::path(TAVORIN_SOURCE_DIR) / m.input, out.path};
  silent_status status;
  run_headless(options, status);

  EXPECT_TRUE(read_file(out.path / "info.txt") == read_file(golden / "info.txt"))
      << "info.txt of " << m.name << " differs from the kept log";
  const std::map<std::string, std::string> hashes = read_hashes(golden / "bitmaps.sha256");
  ASSERT_EQ(hashes.size(), pane_layouts.size());
  for (const pane_layout& p : pane_layouts) {
    const std::string written = sha256_of(read_file(out.path / p.file));
    ASSERT_EQ(hashes.count(p.file), 1u) << p.file;
    if (written == hashes.at(p.file)) continue;
    ADD_FAILURE() << p.file << " of " << m.name << " differs from the kept bitmap: "
                  << pixel_difference(out.path / p.file,
                                      golden / fs::path(p.file).replace_extension(".png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Missions, GoldenOutputs, ::testing::ValuesIn(golden_missions),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });
}  // namespace
