// One writer per folder: a run into a folder that another holds is refused at once with a
// message that says so, runs may share the folder of their tables, and many runs started
// together into one folder leave it holding one run's complete set, every run either done
// or refused. Files a run must not replace, its inputs, are refused as outputs.
#include "files/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/staged_output.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

const char* const busy_text = ": another run (or a Tavorin tool) is writing into this folder";

TEST(FolderLock, ASecondRunIntoAFolderIsRefusedAtOnceAndTablesMayShareOne) {
  temp_folder root;
  const fs::path out = root / "out", other = root / "other";
  staged_output first(out);
  first.create_at(root / "first.csv");
  try {
    staged_output second(out);
    FAIL() << "two runs into one folder";
  } catch (const folder_busy& e) {
    EXPECT_EQ(std::string(e.what()), out.string() + busy_text + "; try again once it has ended");
  }
  // A table beside another run's table; none in another run's output folder, and no run
  // into the folder of another's table.
  staged_output beside(other);
  EXPECT_NO_THROW(beside.create_at(root / "beside.csv"));
  EXPECT_THROW(beside.create_at(out / "beside.csv"), folder_busy);
  EXPECT_THROW(staged_output{root.path()}, folder_busy);
  first.commit();
  // The lock goes with the run.
  EXPECT_NO_THROW(staged_output{root / "first-done"});
}

// A writer that holds a folder's lock for longer than one commit (a sweep, its output
// folder's) commits into it under that lock, which stays held; the lock of another folder
// is refused.
TEST(FolderLock, AHeldLockIsCommittedUnderAndStaysHeld) {
  temp_folder root;
  const fs::path out = root / "out";
  fs::create_directories(out);
  const folder_lock held(out, folder_lock::kind::exclusive);
  EXPECT_THROW(staged_output{out}, folder_busy);
  {
    staged_output s(out, held);
    s.create("results.csv").stream() << "table";
    s.commit();
  }
  EXPECT_EQ(read_file(out / "results.csv"), "table");
  EXPECT_THROW(staged_output{out}, folder_busy);
  try {
    staged_output elsewhere(root.path(), held);
    FAIL() << "the lock of another folder taken for this one";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("is not the folder whose lock is held"),
              std::string::npos);
  }
}

TEST(FolderLock, TheRunsInputsAreRefusedAsItsOutputs) {
  temp_folder root;
  const fs::path mission = root / "mission";
  fs::create_directories(mission);
  write_file(mission / "data.txt", "samples");
  staged_output s(mission);
  s.keep(mission / "data.txt", "the mission's data.txt, which the run reads");
  s.keep(mission / "observer.txt", "the mission's observer.txt, which the run reads");
  for (const fs::path& target :
       {mission / "data.txt", mission / "." / "data.txt", mission / "observer.txt"}) {
    SCOPED_TRACE(target);
    try {
      s.create_at(target);
      ADD_FAILURE() << "an input taken as an output";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(", which the run reads; name another file"),
                std::string::npos)
          << e.what();
    }
  }
  // A link to an input is the input.
  fs::create_symlink(mission / "data.txt", root / "link.csv");
  EXPECT_THROW(s.create_at(root / "link.csv"), std::runtime_error);
  EXPECT_EQ(read_file(mission / "data.txt"), "samples");
}

// Runs started together into one folder, rounds times, as child processes released at
// once: each writes a set of files that all hold its number, or is refused.
class ConcurrentRuns : public ::testing::TestWithParam<int> {};

TEST_P(ConcurrentRuns, LeaveOneCompleteSetAndEachRunDoneOrRefused) {
  const int writers = GetParam();
  // TAVORIN_CONCURRENT_ROUNDS=1000 for the long version.
  const char* given = std::getenv("TAVORIN_CONCURRENT_ROUNDS");
  const int rounds = given ? std::atoi(given) : 100;
  const std::vector<std::string> names = {"estimates.csv", "Rsivia.bmp", "Rxy.bmp", "info.txt"};
  temp_folder root;
  const fs::path out = root / "out";
  int done = 0, refused = 0;
  for (int round = 0; round < rounds; ++round) {
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
      const pid_t child = ::fork();
      if (child == 0) {
        ::close(release[1]);
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(release[0], &byte, 1);
        try {
          staged_output s(out);
          for (const std::string& name : names) s.create(name).stream() << "run " << w;
          s.commit();
          ::_exit(0);
        } catch (const folder_busy& e) {
          ::_exit(std::string(e.what()).find(busy_text) != std::string::npos ? 3 : 4);
        } catch (...) {
          ::_exit(5);
        }
      }
      children.push_back(child);
    }
    ::close(release[0]);
    ::close(release[1]);
    for (const pid_t child : children) {
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      const int code = WEXITSTATUS(status);
      ASSERT_TRUE(code == 0 || code == 3) << "round " << round << ": exit " << code;
      (code == 0 ? done : refused)++;
    }
    std::set<std::string> held;
    for (const std::string& name : names) held.insert(read_file(out / name));
    ASSERT_EQ(held.size(), 1u) << "round " << round << ": a mix of runs";
    ASSERT_EQ(names_in(out), std::set<std::string>(names.begin(), names.end()));
  }
  EXPECT_GE(done, rounds);
  std::cout << writers << " writers, " << rounds << " rounds: " << done << " runs done, " << refused
            << " refused\n";
}

INSTANTIATE_TEST_SUITE_P(TwoAndTen, ConcurrentRuns, ::testing::Values(2, 10));
}  // namespace
