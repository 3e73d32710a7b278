// The commit survives a kill at any of its steps: a process killed at each step in turn,
// then the runs after it, leave every folder holding one run's complete set of files, the
// earlier set until the intent record is written, the new one after it; a kill of the run
// that makes good the killed commit changes nothing of that; and a second stop signal
// during the commit waits for its end.
#include "files/commit_record.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "files/commit_section.h"
#include "files/staged_output.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

// How body ended in a child process: its exit code, or 128 + the signal that ended it.
int in_child(const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

int kill_at = -1;
void kill_at_step(int step) {
  if (step == kill_at) ::raise(SIGKILL);
}

// A run's set: a file that every set has, one that this set alone has, and info.txt last;
// its table lies in another folder.
const std::map<std::string, std::set<std::string>> set_files = {
    {"A", {"Rsivia.bmp", "only-A.txt", "info.txt"}},
    {"B", {"Rsivia.bmp", "observer.effective.txt", "info.txt"}},
    {"C", {"Rsivia.bmp", "info.txt"}},
};

class KilledCommit : public ::testing::Test {
 protected:
  void stage_set(const std::string& tag) {
    staged_output s(out);
    s.create_at(tables / "estimates.csv").stream() << tag;
    for (const std::string& name : set_files.at(tag)) s.create(name).stream() << tag;
    s.commit();
  }

  // A run that makes good what killed runs left and then fails.
  void failing_run() {
    staged_output s(out);
    s.create_at(tables / "estimates.csv").stream() << "failed";
    s.create("info.txt").stream() << "failed";
  }

  // What each name of a folder holds; a run folder left shows as a name.
  static std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> found;
    for (const std::string& name : names_in(folder))
      if (name != "out")
        found[name] = fs::is_directory(folder / name) ? "a folder" : read_file(folder / name);
    return found;
  }

  // The output folder after the sets of sequence were committed in turn: each set's files
  // hold it, and a file that a later set does not write keeps the earlier one's.
  static std::map<std::string, std::string> after(const std::string& sequence) {
    std::map<std::string, std::string> expected;
    for (const char tag : sequence)
      for (const std::string& name : set_files.at(std::string(1, tag))) expected[name] = tag;
    return expected;
  }
  static std::map<std::string, std::string> table(const std::string& tag) {
    return {{"estimates.csv", tag}};
  }

  temp_folder root;
  const fs::path out = root / "out";
  const fs::path tables = root / "tables";
};

TEST_F(KilledCommit, AKillAtEveryStepLeavesOneCompleteSetInEachFolder) {
  int steps = 0;
  for (kill_at = 0;; ++kill_at) {
    SCOPED_TRACE("killed at step " + std::to_string(kill_at));
    fs::remove_all(root.path());
    fs::create_directories(tables);
    stage_set("A");
    const int status = in_child([&] {
      set_commit_step_hook_for_tests(kill_at_step);
      stage_set("B");
    });
    if (status == 0) break;
    ASSERT_EQ(status, 128 + SIGKILL);
    ++steps;

    failing_run();
    // The table's folder moves first, the output folder last; each holds the new set once
    // its record was written (step 0 of each folder comes before its record).
    const std::string in_out = kill_at <= 4 ? "A" : "AB";
    const std::string in_tables = kill_at <= 0 ? "A" : "B";
    EXPECT_EQ(contents(out), after(in_out));
    EXPECT_EQ(contents(tables), table(in_tables));

    stage_set("C");
    failing_run();
    EXPECT_EQ(contents(out), after(in_out + "C"));
    EXPECT_EQ(contents(tables), table("C"));
  }
  // The table's folder: before and after its record, its aside and its move; the output
  // folder: the same for three files, one of them new; the two records removed.
  EXPECT_EQ(steps, 2 + 2 + 2 + 2 * 2 + 1 + 1 + 1);
}

TEST_F(KilledCommit, AKillOfTheRunThatMakesItGoodChangesNothingOfIt) {
  for (const int first : {3, 6, 8}) {
    for (int second = 0;; ++second) {
      SCOPED_TRACE("killed at step " + std::to_string(first) + ", then at step " +
                   std::to_string(second) + " of the next run");
      fs::remove_all(root.path());
      fs::create_directories(tables);
      stage_set("A");
      kill_at = first;
      ASSERT_EQ(in_child([&] {
                  set_commit_step_hook_for_tests(kill_at_step);
                  stage_set("B");
                }),
                128 + SIGKILL);
      kill_at = second;
      const int status = in_child([&] {
        set_commit_step_hook_for_tests(kill_at_step);
        failing_run();
      });
      failing_run();
      EXPECT_EQ(contents(out), after(first <= 4 ? "A" : "AB"));
      EXPECT_EQ(contents(tables), table("B"));
      if (status == 0) break;
    }
  }
}

TEST_F(KilledCommit, ASecondStopSignalWaitsForTheCommitToEnd) {
  fs::create_directories(tables);
  stage_set("A");
  const int status = in_child([&] {
    // As app/stop_signals.h answers a second signal.
    struct sigaction held {};
    held.sa_handler = [](int signal) {
      if (!hold_until_commit_ends(signal)) ::_exit(99);
    };
    ::sigaction(SIGTERM, &held, nullptr);
    set_commit_step_hook_for_tests([](int step) {
      if (step == 5) ::raise(SIGTERM);
    });
    stage_set("B");
    ::_exit(0);
  });
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_EQ(contents(out), after("AB"));
  EXPECT_EQ(contents(tables), table("B"));
}
}  // namespace
