// The tools keep the command-line conventions of tavorin: --help and --version exit 0, a
// usage error exits 2 with a message, a number out of range is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "mission/mission.h"
#include "support/files.h"
#include "support/statuses.h"
#include "support/temp_folder.h"

namespace {
// Runs the command-line tools through the shell and checks their exit code and a piece of their
// output. Tables of cases cover help, versions and refused arguments, where 2 marks a usage error
// and 1 a refusal over the content of a file or a mission already there. The two tests after the
// first build up a temporary folder command by command, so their steps depend on the files left by
// the earlier ones.
struct run_result {
  int code;
  std::string output;
};

// Returns the exit code with standard output and standard error merged, since popen passes on only
// the former. The redirection is appended at the end, so in a chain joined by && it applies to the
// last command.
run_result run(const std::string& command) {
  std::string output;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  // No exit status is negative, so -1 cannot match an expected code.
  if (p == nullptr) return {-1, ""};
  char chunk[4096];
  while (std::size_t n = std::fread(chunk, 1, sizeof chunk, p)) output.append(chunk, n);
  // Called only after the output has been read to its end; closing earlier could cut off a tool
  // that is still writing. A tool ended by a signal has no exit code and gives -1 below.
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// One command line with the exit code it must give and a text that must occur somewhere in its
// output.
struct command_case {
  const char* tool;
  const char* arguments;
  int code;
  const char* says;
};

TEST(ToolCommands, HelpVersionAndUsageErrorsExitAsTavorinDoes) {
  temp_folder out;
  const std::string folder = (out / "m").string();
  // A named string because the table keeps only a pointer from c_str(), which must stay valid
  // while the cases run. It is unused when the Python tools are not built, hence the attribute.
  [[maybe_unused]] const std::string plot_empty_folder = "run " + out.path().string();
  // The version macros are joined to the neighbouring literals by the compiler, so they have to be
  // string literals themselves.
  const command_case cases[] = {
      {TAVORIN_SIMULATE, "--help", 0, "--scenario"},
      {TAVORIN_SIMULATE, "--version", 0, "tavorin-simulate " TAVORIN_VERSION},
      {TAVORIN_SIMULATE, "--scenario pool --out X", 2, "--seed"},
      {TAVORIN_SIMULATE, "--scenario nowhere --seed 1 --out X", 2, "nowhere"},
      {TAVORIN_EVALUATE, "--help", 0, "--log"},
      {TAVORIN_EVALUATE, "--version", 0, "tavorin-evaluate " TAVORIN_VERSION},
      {TAVORIN_EVALUATE, "", 2, "mission"},
      {TAVORIN_EVALUATE, "--table", 2, "--table"},
      {TAVORIN_MAP, "--help", 0, "--map-scale"},
      {TAVORIN_MAP, "--version", 0, "tavorin-map " TAVORIN_VERSION " (commit "},
      {TAVORIN_MAP, "", 2, "--observer"},
      {TAVORIN_MAP, "--map-scale 0 --map x.dxf", 2, "--map-scale"},
#ifdef TAVORIN_PYTHON_TOOLS
      // Modules of the Python package, behind their launchers.
      {TAVORIN_PLOT, "--help", 0, "run"},
      {TAVORIN_PLOT, "run --help", 0, "--mission"},
      {TAVORIN_PLOT, "--version", 0, "tavorin-plot " TAVORIN_VERSION},
      {TAVORIN_PLOT, "", 2, "COMMAND"},
      {TAVORIN_PLOT, "run", 2, "FOLDER"},
      {TAVORIN_PLOT, plot_empty_folder.c_str(), 2, "observer.txt"},
      {TAVORIN_PLOT, "sweep --help", 0, "--x"},
      {TAVORIN_PLOT, "sweep", 2, "RESULTS"},
      {TAVORIN_SWEEP, "--help", 0, "--jobs"},
      {TAVORIN_SWEEP, "--version", 0, "tavorin-sweep " TAVORIN_VERSION},
      {TAVORIN_SWEEP, "", 2, "SWEEP_FILE"},
      {TAVORIN_SWEEP, "--bogus x.toml", 2, "--bogus"},
      {TAVORIN_SWEEP, "collect --help", 0, "SWEEP_FILE"},
      {TAVORIN_IMPORT, "--help", 0, "DESCRIPTION"},
      {TAVORIN_IMPORT, "--version", 0, "tavorin-import " TAVORIN_VERSION " (commit "},
      {TAVORIN_IMPORT, "", 2, "TABLE"},
#endif
  };
  for (const command_case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
    const run_result r = run(std::string(c.tool) + " " + c.arguments);
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
  // A negative number, a fraction and a word must each be refused as a seed, with the same
  // message.
  for (const char* seed : {"-1", "1.5", "x"}) {
    SCOPED_TRACE(seed);
    const run_result r =
        run(std::string(TAVORIN_SIMULATE) + " --scenario pool --seed " + seed + " --out " + folder);
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("whole number"), std::string::npos) << r.output;
  }
}
TEST(ToolCommands, AMissionOnAMapAndPathOfOnesOwnIsWrittenOnlyWhenItsWholePathIsGood) {
  temp_folder work;
  const std::string room = std::string(TAVORIN_SOURCE_DIR) + "/examples/room";
  const std::string own = " --map " + room + "/map.txt --path " + room + "/path.txt --seed 4";
  const std::string simulate = std::string(TAVORIN_SIMULATE) + own + " --samples 60 --out ";
  // The same command with two output folders: equal files below show that the result depends on
  // the arguments and not on the run.
  ASSERT_EQ(run(simulate + (work / "a").string()).code, 0);
  ASSERT_EQ(run(simulate + (work / "b").string()).code, 0);
  for (const char* file : {"observer.txt", "data.txt", "truth.txt"})
    EXPECT_EQ(read_file(work / "a" / file), read_file(work / "b" / file)) << file;

  // The same map drawn in a CAD program, with the settings of the room's observer.txt.
  const std::string drawn = std::string(TAVORIN_SIMULATE) + " --observer " + room +
                            "/observer.txt --map " + std::string(TAVORIN_SOURCE_DIR) +
                            "/examples/import/room.dxf --path " + room +
                            "/path.txt --seed 4 --samples 60 --out " + (work / "c").string();
  ASSERT_EQ(run(drawn).code, 0);
  // observer.txt is left out of this comparison. The equal data and truth show that the drawn map
  // gives the same simulation as the text map.
  for (const char* file : {"data.txt", "truth.txt"})
    EXPECT_EQ(read_file(work / "a" / file), read_file(work / "c" / file)) << file;

  // The second leg runs along y = 5.5 towards the wall at x = 10. The reported point at x = 9.525
  // is 0.475 from it, under the required 0.5.
  write_file(work / "away.txt", "% x y\n1.5 1.5\n1.5 5.5\n12 5.5\n");
  write_file(work / "word.txt", "1.5 1.5\n1.5 five\n");
  const std::string with_map = "--seed 1 --out X --map " + room + "/map.txt --path ";
  // The path files are given by bare name, so these commands work only from inside the temporary
  // folder. The strings are named to outlive the pointers kept in the table.
  const std::string away = with_map + "away.txt", word = with_map + "word.txt";
  const command_case cases[] = {
      {TAVORIN_SIMULATE, "--seed 1 --out X", 2, "--scenario is required"},
      {TAVORIN_SIMULATE, "--scenario pool --seed 1 --still 3 --out X", 2, "window_size = 10"},
      {TAVORIN_SIMULATE, "--scenario pool --seed 1 --range-noise 0.2 --out X", 2, "range_error"},
      {TAVORIN_SIMULATE, "--scenario pool --seed 1 --outliers 2 --out X", 2, "--outliers"},
      {TAVORIN_SIMULATE, "--scenario pool --seed 1 --period 0.1 --jitter 0.2 --out X", 2,
       "below the period"},
      {TAVORIN_SIMULATE, away.c_str(), 1,
       "away.txt: the leg from waypoint 2 to waypoint 3, at (9.525, 5.500), comes within 0.5 of "
       "the wall "
       "(10.000, 0.000) to (10.000, 7.000)"},
      {TAVORIN_SIMULATE, word.c_str(), 1,
       "word.txt:2: expected a waypoint, two finite numbers x y"},
  };
  for (const command_case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // The change of folder happens in the shell started for this command, so the test's own
    // working folder stays as it was and a relative X would appear under work.
    const run_result r = run("cd " + work.path().string() + " && " + c.tool + " " + c.arguments);
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(work / "X"));  // nothing written
  }
}
}  // namespace

// The simulator and the evaluation tool write as a replay does: afresh, never through a
// link that is there, never over a mission (unless told to) or over the files they read.
namespace {
TEST(ToolCommands, TheToolsWriteAsTheReplayDoes) {
  temp_folder work;
  const std::string m = (work / "m").string();
  const std::string simulate =
      std::string(TAVORIN_SIMULATE) + " --scenario pool --samples 60 --out " + m + " --seed ";
  write_file(work / "victim", "not to be touched");
  std::filesystem::create_directories(work / "m");
  // Only truth.txt is there, as a link. This does not count as a mission, so the first run needs
  // no --force.
  std::filesystem::create_symlink(work / "victim", work / "m" / "truth.txt");
  ASSERT_EQ(run(simulate + "1").code, 0);
  // Reading the file would follow a link, so its kind is checked directly. The content of victim
  // is checked once at the end, for this link and the later one.
  EXPECT_FALSE(std::filesystem::is_symlink(work / "m" / "truth.txt"));
  const std::string first = read_file(work / "m" / "data.txt");

  // Another seed, so that data.txt would change if the refused run wrote it; the forced run then
  // has to change it.
  run_result r = run(simulate + "2");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find(m + "/observer.txt: holds a mission already, which is left as it is; "
                              "pass --force to replace it"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(read_file(work / "m" / "data.txt"), first);
  ASSERT_EQ(run(simulate + "2 --force").code, 0);
  EXPECT_NE(read_file(work / "m" / "data.txt"), first);

  // A log of the mission to evaluate.
  mission replayed;
  // The replay runs inside the test and logs to memory; info.txt, which the evaluation needs, is
  // then written from that text.
  replayed.run.input_folder = work / "m";
  std::stringstream log;
  silent_status quiet;
  GO(replayed, log, quiet);
  write_file(work / "m" / "info.txt", log.str());
  // Ends in a slash so that a file name can be appended to complete the table's path.
  const std::string evaluate = std::string(TAVORIN_EVALUATE) + " " + m + " --table " + m + "/";
  // Naming any of the three inputs as the table is a usage error, exit code 2, unlike the refusal
  // to replace a mission, which exits with 1.
  for (const char* own : {"truth.txt", "observer.txt", "info.txt"}) {
    SCOPED_TRACE(own);
    r = run(evaluate + own);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find(", which the evaluation reads; name another file"), std::string::npos)
        << r.output;
  }
  // A link under a name that is not an input: the evaluation must succeed and put a regular file
  // in its place.
  std::filesystem::create_symlink(work / "victim", work / "m" / "steps.csv");
  r = run(evaluate + "steps.csv");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_FALSE(std::filesystem::is_symlink(work / "m" / "steps.csv"));
  EXPECT_EQ(read_file(work / "victim"), "not to be touched");
}
}  // namespace
