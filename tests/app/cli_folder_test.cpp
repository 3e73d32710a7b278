// tavorin and the folders it writes into: a second run into a folder that a run holds is
// refused at once, many runs started together into one folder leave one run's complete
// files, a folder removed while the run goes on stops it at once, and the mission's own
// files are never taken as outputs.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "mission_copy.h"

namespace {
namespace fs = std::filesystem;

const std::string busy =
    ": another run (or a Tavorin tool) is writing into this folder; try "
    "again once it has ended\n";

struct background_run : background_program {
  background_run(const fs::path& cwd, const std::vector<std::string>& args)
      : background_program(TAVORIN_CLI, cwd, args) {}
};

class CliFolders : public ::testing::Test {
 protected:
  temp_folder cwd;
};

TEST_F(CliFolders, ASecondRunIsRefusedAndAFolderRemovedMidRunStopsTheRun) {
  copy_slow_mission(cwd.path());
  {
    background_run first(cwd.path(), {"-q", "--threads", "1", "-o", "out"});
    ASSERT_TRUE(wait_until([&] { return holds_run_folder(cwd / "out"); }));
    background_run second(cwd.path(), {"-q", "--no-draw", "-o", "out"});
    EXPECT_EQ(second.child.wait(), 2);
    EXPECT_EQ(second.err(), "tavorin: out" + busy);

    fs::remove_all(cwd / "out");
    EXPECT_EQ(first.child.wait(), 2);
    EXPECT_EQ(first.err(),
              "tavorin: out: the folder was removed while the run went on; nothing of the run "
              "was written\n");
  }
  EXPECT_FALSE(fs::exists(cwd / "out"));

  // The mission's files as the tables: refused before anything is written.
  const std::string data = read_file(cwd / "data.txt");
  for (const char* table : {"--csv", "--smooth"}) {
    background_run run(cwd.path(), {"-q", "--no-draw", table, "data.txt"});
    EXPECT_EQ(run.child.wait(), 2);
    EXPECT_EQ(run.err(),
              "tavorin: data.txt: is the mission's data.txt, which the run reads; name another "
              "file\n");
  }
  EXPECT_EQ(read_file(cwd / "data.txt"), data);
  EXPECT_FALSE(fs::exists(cwd / "info.txt"));
}

// SIGINT and SIGTERM back to back (a terminal's Ctrl-C, then a sweep's stop): the second
// ends the run at once, but only once its staged files are gone.
TEST_F(CliFolders, TwoStopSignalsBackToBackLeaveTheOutputAsItWas) {
  copy_slow_mission(cwd.path());
  write_file(cwd / "info.txt", "earlier log");
  const std::set<std::string> earlier = names_in(cwd.path());
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    background_run run(cwd.path(), {"-q", "--threads", "1", "--csv", "estimates.csv", "-o",
                                    round % 2 ? "." : "made"});
    ASSERT_TRUE(
        wait_until([&] { return holds_run_folder(cwd.path()) || holds_run_folder(cwd / "made"); }));
    run.child.signal(SIGINT);
    run.child.signal(SIGTERM);
    const int code = run.child.wait();
    EXPECT_TRUE(code == 128 + SIGINT || code == 128 + SIGTERM) << code;
    EXPECT_EQ(names_in(cwd.path()), earlier);
    EXPECT_EQ(read_file(cwd / "info.txt"), "earlier log");
  }
}

// Runs started together into one folder, rounds times: every run is done or refused with
// the message, and the folder holds the files of one run. TAVORIN_CONCURRENT_ROUNDS=1000
// for the long version.
TEST_F(CliFolders, RunsStartedTogetherLeaveOneRunsFiles) {
  fs::create_directories(cwd / "mission");
  copy_mission("tiny-1", cwd / "mission");
  const char* given = std::getenv("TAVORIN_CONCURRENT_ROUNDS");
  const int rounds = given ? std::atoi(given) : 10;
  for (const int writers : {2, 10}) {
    int done = 0, refused = 0;
    for (int round = 0; round < rounds; ++round) {
      std::vector<std::unique_ptr<background_run>> runs;
      for (int w = 0; w < writers; ++w)
        runs.push_back(std::make_unique<background_run>(
            cwd.path(),
            std::vector<std::string>{"-q", "mission", "-o", "out", "--csv", "out/estimates.csv",
                                     "--set", "range_error=0.1" + std::to_string(w)}));
      for (auto& run : runs) {
        const int code = run->child.wait();
        ASSERT_TRUE(code == 0 || (code == 2 && run->err() == "tavorin: out" + busy))
            << code << ": " << run->err();
        (code == 0 ? done : refused)++;
      }
      // The log, the table and the effective observer of one run.
      const std::string effective = read_file(cwd / "out" / "observer.effective.txt");
      const std::string w = effective.substr(effective.find("range_error=0.1") + 15, 1);
      const std::string tag = "range_error=0.1" + w;
      SCOPED_TRACE("round " + std::to_string(round) + ", run " + w);
      background_run alone(cwd.path(), {"-q", "mission", "-o", "alone", "--csv",
                                        "alone/estimates.csv", "--set", tag});
      ASSERT_EQ(alone.child.wait(), 0);
      for (const char* name : {"info.txt", "estimates.csv", "Rsivia.bmp", "Rxy.bmp"})
        ASSERT_EQ(read_file(cwd / "out" / name), read_file(cwd / "alone" / name)) << name;
      ASSERT_FALSE(holds_run_folder(cwd / "out"));
    }
    EXPECT_GE(done, rounds);
    std::cout << writers << " runs at once, " << rounds << " rounds: " << done << " done, "
              << refused << " refused\n";
  }
}
}  // namespace
