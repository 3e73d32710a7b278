// The staged output of a run: files appear under their final names together at the commit,
// never written through a name or link that was there; a run that goes away uncommitted,
// or whose moves fail part-way, leaves every earlier file as it was; and what killed runs
// left behind goes with the next run.
#include "files/staged_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

#include "support/files.h"
#include "support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

class StagedOutput : public ::testing::Test {
 protected:
  // Creates the file for target and writes text into it.
  static void stage(staged_output& s, const fs::path& target, const std::string& text,
                    bool elsewhere = false) {
    staged_file& f = elsewhere ? s.create_at(target) : s.create(target);
    f.stream() << text;
  }

  // The names in folder that are run folders.
  static std::set<std::string> run_folders(const fs::path& folder) {
    std::set<std::string> found;
    for (const std::string& name : names_in(folder))
      if (name.rfind(".tavorin-run-", 0) == 0) found.insert(name);
    return found;
  }

  temp_folder root;
  const fs::path out = root / "out";
  // A file that lives outside the output folder, staged beside its final name.
  const fs::path table = root / "estimates.csv";
};

TEST_F(StagedOutput, CommitMovesEveryFileInFromPrivateRunFoldersAndLeavesNone) {
  fs::create_directories(out);
  write_file(out / "info.txt", "earlier log");
  write_file(out / "kept.txt", "not the run's");
  {
    staged_output s(out);
    stage(s, table, "table", true);
    stage(s, "Rsivia.bmp", "picture");
    stage(s, "info.txt", "log");
    // Before the commit the final names still hold what they held; the files wait in one
    // folder of the run's own beside each final name, which no one else may enter.
    EXPECT_FALSE(fs::exists(table));
    EXPECT_FALSE(fs::exists(out / "Rsivia.bmp"));
    EXPECT_EQ(read_file(out / "info.txt"), "earlier log");
    for (const fs::path& folder : {out, root.path()}) {
      const std::set<std::string> runs = run_folders(folder);
      ASSERT_EQ(runs.size(), 1u) << folder;
      EXPECT_TRUE(std::regex_match(
          *runs.begin(),
          std::regex("\\.tavorin-run-" + std::to_string(::getpid()) + "-[A-Za-z0-9]{6}")))
          << *runs.begin();
      struct stat st {};
      ASSERT_EQ(::stat((folder / *runs.begin()).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    s.commit();
  }
  EXPECT_EQ(read_file(table), "table");
  EXPECT_EQ(read_file(out / "Rsivia.bmp"), "picture");
  EXPECT_EQ(read_file(out / "info.txt"), "log");
  EXPECT_EQ(read_file(out / "kept.txt"), "not the run's");
  EXPECT_EQ(names_in(out), (std::set<std::string>{"Rsivia.bmp", "info.txt", "kept.txt"}));
  EXPECT_EQ(names_in(root.path()), (std::set<std::string>{"out", "estimates.csv"}));
}

TEST_F(StagedOutput, NeverWritesThroughANameOrALinkThatIsThere) {
  // Links at every final name, and at the names earlier versions staged under.
  fs::create_directories(out);
  write_file(root / "victim", "not to be touched");
  for (const fs::path& link : {out / "Rsivia.bmp", out / "info.txt", out / "info.txt.part", table,
                               root / "estimates.csv.part"})
    fs::create_symlink(root / "victim", link);
  {
    staged_output s(out);
    stage(s, table, "table", true);
    stage(s, "Rsivia.bmp", "picture");
    stage(s, "info.txt", "log");
    s.commit();
  }
  EXPECT_EQ(read_file(root / "victim"), "not to be touched");
  for (const auto& [file, text] :
       {std::pair{out / "Rsivia.bmp", "picture"}, {out / "info.txt", "log"}, {table, "table"}}) {
    EXPECT_FALSE(fs::is_symlink(file)) << file;
    EXPECT_EQ(read_file(file), text) << file;
  }
}

TEST_F(StagedOutput, ARunThatGoesAwayUncommittedLeavesTheOutputAsItWas) {
  fs::create_directories(out);
  write_file(out / "info.txt", "earlier log");
  try {
    staged_output s(out);
    stage(s, table, "table", true);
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

TEST_F(StagedOutput, AFailedMoveLeavesEveryEarlierFileAsItWas) {
  fs::create_directories(out);
  write_file(table, "earlier table");
  write_file(out / "Rsivia.bmp", "earlier first picture");
  write_file(out / "Rxy.bmp", "earlier last picture");
  write_file(out / "info.txt", "earlier log");
  {
    staged_output s(out);
    stage(s, table, "table", true);
    stage(s, "Rsivia.bmp", "first picture");
    stage(s, "Rchenille.bmp", "a picture that had none before it");
    stage(s, "Rd.bmp", "picture in the way");
    stage(s, "Rxy.bmp", "last picture");
    stage(s, "info.txt", "log");
    // A folder takes the place of a picture while the run goes: its move fails, after
    // the table and two pictures were moved in.
    fs::create_directories(out / "Rd.bmp" / "inside");
    try {
      s.commit();
      FAIL() << "a file was moved onto a folder";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), (out / "Rd.bmp").string() + ": is a folder, not a file");
    }
  }
  EXPECT_EQ(names_in(out), (std::set<std::string>{"Rsivia.bmp", "Rd.bmp", "Rxy.bmp", "info.txt"}));
  EXPECT_EQ(names_in(out / "Rd.bmp"), std::set<std::string>{"inside"});
  EXPECT_EQ(read_file(table), "earlier table");
  EXPECT_EQ(read_file(out / "Rsivia.bmp"), "earlier first picture");
  EXPECT_EQ(read_file(out / "Rxy.bmp"), "earlier last picture");
  EXPECT_EQ(read_file(out / "info.txt"), "earlier log");
  EXPECT_EQ(names_in(root.path()), (std::set<std::string>{"out", "estimates.csv"}));
}

TEST_F(StagedOutput, AFileThatCannotBeOneIsRefusedWhenItIsCreated) {
  fs::create_directories(out / "a folder");
  struct refused {
    fs::path target;
    const char* why;
  };
  const refused cases[] = {
      {out / "a folder", "is a folder, not a file"},
      {out / "a folder" / "", "is a folder, not a file"},
      {root / "no such folder" / "estimates.csv", "cannot be written (No such file or directory)"},
      {out / "info.txt", "is already one of the run's files"},
      {root / "out" / "." / "info.txt", "is already one of the run's files"},
  };
  staged_output s(out);
  s.create("info.txt");
  for (const refused& c : cases) {
    SCOPED_TRACE(c.target);
    try {
      s.create_at(c.target);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.target.string() + ": " + c.why);
    }
  }
}

TEST_F(StagedOutput, TheNextRunRemovesWhatKilledRunsLeftAndKeepsWhatLivingRunsHold) {
  // A pid that no process has any more.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = std::to_string(child);
  const std::string alive = std::to_string(::getpid());

  fs::create_directories(out);
  const std::string killed = ".tavorin-run-" + dead + "-AbC123";
  const std::string earlier_version = ".tavorin-run-" + dead;
  // A folder of a living process that it has yet to lock: its pid keeps it.
  const std::string being_made = ".tavorin-run-" + alive + "-XyZ789";
  for (const std::string& name : {killed, earlier_version, being_made}) {
    fs::create_directories(out / name / "new");
    write_file(out / name / "new" / "info.txt", "partial log");
    write_file(out / name / "info.txt.part", "partial log");
  }
  // A folder that a living run holds locked.
  const std::string living = ".tavorin-run-" + alive + "-Living";
  fs::create_directories(out / living / "new");
  const int living_lock = ::open((out / living).c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(living_lock, LOCK_EX), 0);
  staged_output next(out);
  const std::set<std::string> left = run_folders(out);
  EXPECT_EQ(left.count(killed), 0u);
  EXPECT_EQ(left.count(earlier_version), 0u);
  EXPECT_EQ(left.count(being_made), 1u);
  EXPECT_EQ(left.count(living), 1u);
  EXPECT_EQ(left.size(), 3u);  // being_made, the living run's and the next run's
  ::close(living_lock);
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
