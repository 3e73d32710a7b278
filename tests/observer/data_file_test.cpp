// The line reader and the number scanning shared by both mission files.
#include "observer/data_file.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

// A file of the given text in a folder of its own, removed with the fixture.
class DataFileTest : public ::testing::Test {
 protected:
  fs::path write(const std::string& text) {
    const fs::path file = folder_ / "lines.txt";
    write_file(file, text);
    return file;
  }

  // Every piece the reader delivers, with the line it came from.
  struct piece {
    std::string text;
    int line;
  };
  std::vector<piece> read_all(const std::string& text) {
    data_file file(write(text));
    std::vector<piece> pieces;
    char buffer[256];
    while (file.read_data_line(buffer)) pieces.push_back({buffer, file.line()});
    return pieces;
  }

  temp_folder folder_;
};

TEST_F(DataFileTest, SkipsOnlyLinesWhoseFirstCharacterIsPercent) {
  const auto pieces = read_all("% header\n1 2\n %not a comment\n%%\n\n%\n3\n");
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].text, "1 2\n");
  EXPECT_EQ(pieces[0].line, 2);
  EXPECT_EQ(pieces[1].text, " %not a comment\n");
  EXPECT_EQ(pieces[1].line, 3);
  // An empty line is a line like any other.
  EXPECT_EQ(pieces[2].text, "\n");
  EXPECT_EQ(pieces[2].line, 5);
  EXPECT_EQ(pieces[3].text, "3\n");
  EXPECT_EQ(pieces[3].line, 7);
}

TEST_F(DataFileTest, DeliversALongLineInPiecesOf255Characters) {
  const std::string head(255, '1');
  const std::string tail(45, '2');
  const auto pieces = read_all(head + tail + "\nnext");
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].text, head);
  EXPECT_EQ(pieces[1].text, tail + "\n");
  EXPECT_EQ(pieces[2].text, "next");
  // Both pieces come from line 1; the last line needs no line end.
  EXPECT_EQ(pieces[0].line, 1);
  EXPECT_EQ(pieces[1].line, 1);
  EXPECT_EQ(pieces[2].line, 2);
}

TEST_F(DataFileTest, APieceThatStartsWithPercentIsSkippedEvenInsideALongLine) {
  const std::string head(255, '1');
  const auto pieces = read_all(head + "%rest of the line\n4\n");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].text, head);
  EXPECT_EQ(pieces[1].text, "4\n");
  EXPECT_EQ(pieces[1].line, 2);
}

TEST_F(DataFileTest, AByteOrderMarkThatOpensTheFileIsLeftOut) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string long_line(255, '7');
  struct mark_case {
    const char* name;
    std::string text;
    std::vector<piece> pieces;
  };
  const mark_case cases[] = {
      {"before a number", mark + "3\n4\n", {{"3\n", 1}, {"4\n", 2}}},
      {"before a comment", mark + "% header\n1 2\n", {{"1 2\n", 2}}},
      {"alone", mark, {}},
      // The 255 characters of a piece are counted after the mark.
      {"before a long line", mark + long_line + "8\n", {{long_line, 1}, {"8\n", 1}}},
      // Only at the start of the file: elsewhere it is text like any other.
      {"on the second line", "1\n" + mark + "2\n", {{"1\n", 1}, {mark + "2\n", 2}}},
      // The first bytes are read apart, yet a file without the mark reads as before.
      {"none, a short first line", "12\n% c\n3", {{"12\n", 1}, {"3", 3}}},
      {"none, a first line of two bytes", "ab", {{"ab", 1}}},
      {"none, part of one", "\xEF\xBB" + std::string("x\n"), {{"\xEF\xBBx\n", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pieces = read_all(c.text);
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      EXPECT_EQ(pieces[k].text, c.pieces[k].text) << "piece " << k;
      EXPECT_EQ(pieces[k].line, c.pieces[k].line) << "piece " << k;
    }
  }
}

TEST_F(DataFileTest, AtEndOfFileTheBufferKeepsWhatItHeld) {
  data_file file(write("first\n% trailing comment\n"));
  char buffer[256];
  ASSERT_TRUE(file.read_data_line(buffer));
  EXPECT_FALSE(file.read_data_line(buffer));
  EXPECT_STREQ(buffer, "first\n");
  EXPECT_FALSE(file.read_data_line(buffer));
  EXPECT_STREQ(buffer, "first\n");

  data_file comments_only(write("% a\n% b\n"));
  std::strcpy(buffer, "untouched");
  EXPECT_FALSE(comments_only.read_data_line(buffer));
  EXPECT_STREQ(buffer, "untouched");
}

TEST_F(DataFileTest, AMissingFileIsAnInputErrorNamingIt) {
  const fs::path missing = folder_ / "absent.txt";
  try {
    data_file file(missing);
    FAIL() << "opening a missing file succeeded";
  } catch (const input_error& e) {
    EXPECT_EQ(e.file(), missing);
    EXPECT_EQ(e.line(), 0);
    const std::string message = e.what();
    EXPECT_NE(message.find(missing.string()), std::string::npos) << message;
    EXPECT_NE(message.find("cannot be opened"), std::string::npos) << message;
  }
}

TEST_F(DataFileTest, AFileThatCannotBeReadIsAnInputErrorNamingIt) {
  // A folder opens as a file on some systems and then fails at the first read.
  try {
    data_file file(folder_.path());
    char buffer[256];
    file.read_data_line(buffer);
    FAIL() << "reading a folder as a file succeeded";
  } catch (const input_error& e) {
    EXPECT_EQ(e.file(), folder_.path());
    const std::string message = e.what();
    EXPECT_NE(message.find(folder_.path().string()), std::string::npos) << message;
    EXPECT_NE(message.find("cannot be"), std::string::npos) << message;
  }
}

// A NUL byte ends the text a piece shows, but not its line: the lines after it keep their
// numbers.
TEST_F(DataFileTest, ANulByteInsideALineKeepsTheLinesAfterItNumbered) {
  const auto pieces = read_all(std::string("1 2\0junk\n3 4\n\0\n5 6\n", 19));
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].text, "1 2");
  EXPECT_EQ(pieces[0].line, 1);
  EXPECT_EQ(pieces[1].line, 2);
  EXPECT_EQ(pieces[2].text, "");
  EXPECT_EQ(pieces[2].line, 3);
  EXPECT_EQ(pieces[3].text, "5 6\n");
  EXPECT_EQ(pieces[3].line, 4);
}

TEST_F(DataFileTest, FailNamesTheFileTheLineAndWhatWasExpected) {
  data_file file(write("% comment\n\nabc\n"));
  char buffer[256];
  ASSERT_TRUE(file.read_data_line(buffer));
  ASSERT_TRUE(file.read_data_line(buffer));
  try {
    file.fail("expected three reals");
    FAIL() << "fail returned";
  } catch (const input_error& e) {
    EXPECT_EQ(e.line(), 3);
    EXPECT_EQ(std::string(e.what()), (folder_ / "lines.txt").string() + ":3: expected three reals");
  }
}

struct real_scan_case {
  const char* text;
  int count;                   // values read before the first failure
  std::vector<double> values;  // the values read
};

TEST(ScanReals, ReadsLikeARunOfPercentLf) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const real_scan_case cases[] = {
      {"0.5 7 0.1 3.2", 4, {0.5, 7, 0.1, 3.2}},
      {"  -0.5\t1e-3 3\n", 3, {-0.5, 1e-3, 3}},
      {"+2 .5 -.5 5.", 4, {2, 0.5, -0.5, 5}},
      {"5 word 6", 1, {5}},
      {"1.5.3", 2, {1.5, 0.3}},
      {"1,5 2", 1, {1}},
      {"5e2x", 1, {500}},
      {"+-3", 0, {}},
      {"--1", 0, {}},
      {"", 0, {}},
      {"\n", 0, {}},
      {"% 4", 0, {}},
      {"inf -infinity", 2, {inf, -inf}},
      {"1e400 -1e400 1e-400", 3, {inf, -inf, 0}},
      {"0x10 0x1p1 -0x.8 0X1P-2", 4, {16, 2, -0.5, 0.25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double values[4] = {-7, -7, -7, -7};
    ASSERT_EQ(scan_reals(c.text, values, 4), c.count);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(values[i], c.values[i]) << "value " << i;
    // Values past the first failure are left alone.
    for (int i = c.count; i < 4; ++i) EXPECT_EQ(values[i], -7) << "value " << i;
  }
}

TEST(ScanReals, StopsAtTheCountAsked) {
  double values[2] = {-7, -7};
  EXPECT_EQ(scan_reals("1 2 3", values, 2), 2);
  EXPECT_EQ(values[1], 2);
}

TEST(ScanInts, ReadsLikeARunOfPercentD) {
  struct int_case {
    const char* text;
    int count;
    std::vector<int> values;
  };
  const int_case cases[] = {
      {"5 word", 1, {5}}, {"3.7", 1, {3}},    {"-2 +4", 2, {-2, 4}},
      {"00012", 1, {12}}, {" \t7\n", 1, {7}}, {"x3", 0, {}},
      {".5", 0, {}},      {"+-3", 0, {}},     {"", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int values[2] = {-7, -7};
    ASSERT_EQ(scan_ints(c.text, values, 2), c.count);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(values[i], c.values[i]);
    for (int i = c.count; i < 2; ++i) EXPECT_EQ(values[i], -7);
  }
}

// Restores the numeric locale the test found.
class NumericLocale {
 public:
  NumericLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {}
  ~NumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  bool use_comma_locale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"}) {
      if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',')
        return true;
    }
    return false;
  }

 private:
  std::string saved_;
};

TEST(ScanReals, ReadsADecimalPointWhateverTheCLocale) {
  NumericLocale locale;
  if (!locale.use_comma_locale()) GTEST_SKIP() << "no locale with a decimal comma is installed";
  double values[3] = {-7, -7, -7};
  EXPECT_EQ(scan_reals("3.25 -0.5 1e-3", values, 3), 3);
  EXPECT_EQ(values[0], 3.25);
  EXPECT_EQ(values[1], -0.5);
  EXPECT_EQ(values[2], 1e-3);
  // The locale's own decimal comma is not a decimal point here.
  EXPECT_EQ(scan_reals("2,5", values, 1), 1);
  EXPECT_EQ(values[0], 2);
  // Out of range numbers go through another path of the scanner.
  EXPECT_EQ(scan_reals("1.5e400", values, 1), 1);
  EXPECT_EQ(values[0], std::numeric_limits<double>::infinity());
}
}  // namespace
