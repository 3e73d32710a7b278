// The staged output of a run: files appear under their final names together at the commit,
// in the order they were added; a run that goes away uncommitted, or whose moves fail
// part-way, leaves the output folder as it found it wherever it can.
#include "mission/staged_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "support/files.h"
#include "support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

class StagedOutput : public ::testing::Test {
 protected:
  // Writes name in the run's folder and adds it.
  static void stage(staged_output& s, const std::string& name, const std::string& text) {
    write_file(s.staged(name), text);
    s.add(name);
  }

  temp_folder root;
  const fs::path out = root / "out";
  // A file that lives outside the output folder, written beside its final name.
  const fs::path table = root / "estimates.csv";
  const fs::path table_part = root / "estimates.csv.part";
};

TEST_F(StagedOutput, CommitMovesEveryFileInAndLeavesNoRunFolder) {
  fs::create_directories(out);
  write_file(out / "info.txt", "earlier log");
  write_file(out / "kept.txt", "not the run's");
  {
    staged_output s(out);
    write_file(table_part, "table");
    s.add(table_part, table);
    stage(s, "Rsivia.bmp", "picture");
    stage(s, "info.txt", "log");
    // Before the commit the final names still hold what they held.
    EXPECT_FALSE(fs::exists(table));
    EXPECT_FALSE(fs::exists(out / "Rsivia.bmp"));
    EXPECT_EQ(read_file(out / "info.txt"), "earlier log");
    EXPECT_EQ(s.staged("info.txt").parent_path().parent_path(), out);
    s.commit();
  }
  EXPECT_EQ(read_file(table), "table");
  EXPECT_EQ(read_file(out / "Rsivia.bmp"), "picture");
  EXPECT_EQ(read_file(out / "info.txt"), "log");
  EXPECT_EQ(read_file(out / "kept.txt"), "not the run's");
  EXPECT_EQ(names_in(out), (std::set<std::string>{"Rsivia.bmp", "info.txt", "kept.txt"}));
  EXPECT_EQ(names_in(root.path()), (std::set<std::string>{"out", "estimates.csv"}));
}

TEST_F(StagedOutput, ARunThatGoesAwayUncommittedLeavesTheOutputAsItWas) {
  fs::create_directories(out);
  write_file(out / "info.txt", "earlier log");
  try {
    staged_output s(out);
    write_file(table_part, "table");
    s.add(table_part, table);
    stage(s, "Rsivia.bmp", "picture");
    stage(s, "info.txt", "log");
    throw std::runtime_error("the run failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(names_in(out), std::set<std::string>{"info.txt"});
  EXPECT_EQ(read_file(out / "info.txt"), "earlier log");
  EXPECT_EQ(names_in(root.path()), std::set<std::string>{"out"});
}

TEST_F(StagedOutput, AnOutputFolderItMadeGoesWithAFailedRunAndStaysWithACommittedOne) {
  { staged_output s(out); }
  EXPECT_FALSE(fs::exists(out));

  {
    staged_output s(out);
    stage(s, "info.txt", "log");
    s.commit();
  }
  EXPECT_EQ(names_in(out), std::set<std::string>{"info.txt"});
}

TEST_F(StagedOutput, AFailedMoveTakesBackTheFilesMovedAndKeepsTheRest) {
  fs::create_directories(out / "Rd.bmp" / "inside");
  write_file(out / "Rsivia.bmp", "earlier first picture");
  write_file(out / "Rxy.bmp", "earlier last picture");
  write_file(out / "info.txt", "earlier log");
  {
    staged_output s(out);
    write_file(table_part, "table");
    s.add(table_part, table);
    stage(s, "Rsivia.bmp", "first picture");
    stage(s, "Rd.bmp", "picture in the way");
    stage(s, "Rxy.bmp", "last picture");
    stage(s, "info.txt", "log");
    EXPECT_THROW(s.commit(), std::runtime_error);
    // The table and the first picture had been moved in and are taken back; what
    // replaced the earlier first picture cannot bring it back.
    EXPECT_FALSE(fs::exists(table));
    EXPECT_FALSE(fs::exists(out / "Rsivia.bmp"));
  }
  // The files after the failed one were never moved: their earlier versions stay.
  EXPECT_EQ(names_in(out), (std::set<std::string>{"Rd.bmp", "Rxy.bmp", "info.txt"}));
  EXPECT_EQ(names_in(out / "Rd.bmp"), std::set<std::string>{"inside"});
  EXPECT_EQ(read_file(out / "Rxy.bmp"), "earlier last picture");
  EXPECT_EQ(read_file(out / "info.txt"), "earlier log");
  EXPECT_EQ(names_in(root.path()), std::set<std::string>{"out"});
}

TEST_F(StagedOutput, AnOutputFolderThatCannotBeMadeIsNamed) {
  write_file(root / "plain", "a file, not a folder");
  const fs::path unmade = root / "plain" / "out";
  try {
    staged_output s(unmade);
    FAIL() << "an output folder inside a file was made";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind(unmade.string() + ": ", 0), 0u) << e.what();
  }
  EXPECT_EQ(names_in(root.path()), std::set<std::string>{"plain"});
}
}  // namespace
