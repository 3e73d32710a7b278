// The tavorin binary end to end, run the way a user runs it, with no display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>

#include "child_process.h"
#include "files/build_version.h"
#include "mission/effective_observer.h"
#include "mission_copy.h"
#include "plot/frames.h"
#include "support/golden_outputs.h"
#include "support/random_seed.h"

namespace {
// A path as one shell word.
std::string quoted(const fs::path& p) {
  // The path goes in as it is between single quotes, which keep blanks, dollar signs and odd bytes
  // from the shell. It must hold no single quote itself, since that would end the word early.
  std::string q = "'";
  q += p.string();
  q += "'";
  return q;
}

// What one finished run left behind. Under a pseudo-terminal both streams of the run arrive in
// out, because script copies the terminal to its own stdout.
struct cli_result {
  int code;  // -1 when the process did not exit normally
  std::string out, err;
};

// Runs the binary in folder cwd with no display and no Qt platform set, stdin closed, and
// the environment settings given ("NAME=value ..."); with on_terminal, under a
// pseudo-terminal so that stderr is a terminal.
cli_result run_cli(const fs::path& cwd, const std::string& args, bool on_terminal = false,
                   const std::string& settings = "") {
  // The captured streams lie in a folder apart from cwd, so that tests comparing the names in cwd
  // see the run's files alone.
  temp_folder io("-io");
  // The arguments are pasted in unquoted, so the shell splits them at blanks. A path that may hold
  // a blank needs quoted() or its own quotes in args.
  const std::string command = std::string("'") + TAVORIN_CLI + "' " + args;
  // script runs the command under a pseudo-terminal, and its -e hands on the command's exit code.
  // The command stands inside double quotes there, so args may use single quotes but no double
  // ones.
  const std::string run = on_terminal ? "script -qec \"" + command + "\" /dev/null"
                                      : command + " 2>'" + (io / "err").string() + "'";
  // The settings follow the -u options, where env takes them as assignments for the binary alone;
  // LD_DEBUG=files thus reports on the binary, not on the shell. A failing cd skips the run and
  // shows as a non-zero code.
  const std::string shell = "cd '" + cwd.string() +
                            "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                            settings + " " + run + " >'" + (io / "out").string() + "' </dev/null";
  // The status is that of the shell, not of the binary: a binary ended by a signal can show here
  // as an ordinary exit code of 128 plus the signal's number, as shells report it.
  const int status = std::system(shell.c_str());
  cli_result r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_file(io / "out");
  r.err = read_file(io / "err");
  return r;
}

// The names that a drawing run leaves without --png or tables. The pictures come from
// pane_layouts, so a pane added there is expected here at once; tests compare the whole set, which
// catches surplus files as well as absent ones.
std::set<std::string> run_files() {
  std::set<std::string> names = {"info.txt", "run.json"};
  for (const pane_layout& p : pane_layouts) names.insert(p.file);
  return names;
}

class Cli : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for every test, so each test starts in a fresh folder and can
  // compare its full contents.
  temp_folder cwd;
};

TEST_F(Cli, AGoodMissionExitsZeroWithTheFilesAndOneSummaryLine) {
  // The output folder is given as an absolute path and the table as a relative one, so the table's
  // place shows that relative names count from the working directory, not from the output folder.
  const fs::path out = cwd / "out";
  const cli_result r = run_cli(cwd.path(), quoted(reference_mission("tiny-1")) + " -o " +
                                               quoted(out) + " --csv estimates.csv");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");  // no progress bar when stderr is not a terminal
  EXPECT_TRUE(std::regex_match(
      r.out, std::regex("25 samples, 3 static and 12 dynamic steps, estimate kept, [0-9.]+ s\n")))
      << r.out;
  EXPECT_EQ(names_in(out), run_files());
  EXPECT_EQ(read_file(out / "info.txt"), read_file(reference_mission("tiny-1") / "info.txt"));

  // The table lies where it was asked for: one header line, then a row per estimate.
  const std::string table = read_file(cwd / "estimates.csv");
  // Counts line ends and takes off the header: 16 newlines would mean 15 rows. This relies on the
  // last row ending with a newline too.
  const long rows = static_cast<long>(std::count(table.begin(), table.end(), '\n')) - 1;
  EXPECT_EQ(rows, estimate_lines(read_file(out / "info.txt")));
  EXPECT_EQ(names_in(cwd.path()), (std::set<std::string>{"out", "estimates.csv"}));
}

// run.json names the build, the command, the inputs by their hashes and the run record;
// --replay makes the same run again from it, and refuses inputs that changed or options
// that the record gives.
TEST_F(Cli, RunJsonRecordsTheRunAndReplayingItGivesTheSameOutputs) {
  // Works on a copy, because the data file is changed further down to make a replay fail.
  const fs::path mission = cwd / "mission";
  fs::create_directories(mission);
  copy_mission("tiny-1", mission);
  // One table goes inside the output folder and another beside it, as the replay below treats the
  // two cases differently.
  const cli_result first =
      run_cli(cwd.path(),
              "-q mission -o first --no-draw --set range_error=0.2 --threads 2 "
              "--sound-window --csv first/estimates.csv --smooth smoothed.csv "
              "--paving first/paving.csv --paving-steps 3,5-6");
  ASSERT_EQ(first.code, 0) << first.err;
  const std::string json = read_file(cwd / "first" / "run.json");
  // Looks for pieces of text rather than parsing the JSON, so a value that varies is pinned only
  // by its start: the starting time is checked as far as the digits 20.
  for (const std::string& said :
       {std::string("\"commit\": \"") + tavorin_commit() + "\"", std::string("\"-q\""),
        "\"data.txt\": \"" + golden_detail::sha256_of(read_file(mission / "data.txt")) + "\"",
        "\"input_folder\": \"" + fs::absolute(mission).lexically_normal().string() + "\"",
        std::string("\"range_error=0.2\""), std::string("\"range_error\": 0.2"),
        std::string("\"threads\": 2"), std::string("\"sound_window\": true"),
        std::string("\"rounding\": \"nearest\""), std::string("\"started\": \"20")})
    EXPECT_NE(json.find(said), std::string::npos) << said << "\n" << json;

  // Only the quiet flag and a new output folder are given; the mission, the range error, the
  // threads and the tables have to come from the record.
  const cli_result again = run_cli(cwd.path(), "-q --replay first/run.json -o again");
  ASSERT_EQ(again.code, 0) << again.err;
  // A table that went into the recorded output folder goes into the new one; one that lay
  // elsewhere goes there under its own name.
  EXPECT_EQ(names_in(cwd / "again"),
            (std::set<std::string>{"info.txt", "run.json", "estimates.csv", "smoothed.csv",
                                   "paving.csv", effective_observer_name}));
  for (const char* file : {"info.txt", "estimates.csv", "paving.csv"})
    EXPECT_EQ(read_file(cwd / "again" / file), read_file(cwd / "first" / file)) << file;
  // The same settings and map; the title names the mission folder by its absolute path.
  const auto after_title = [](const std::string& text) { return text.substr(text.find('\n')); };
  // The helper keeps the text from the first newline on. A file without a newline makes substr
  // throw std::out_of_range, which fails the test.
  EXPECT_EQ(after_title(read_file(cwd / "again" / effective_observer_name)),
            after_title(read_file(cwd / "first" / effective_observer_name)));
  // The first run wrote this table beside its output folder, hence the different places on the two
  // sides.
  EXPECT_EQ(read_file(cwd / "again" / "smoothed.csv"), read_file(cwd / "smoothed.csv"));

  // One more newline changes the file's hash without changing a reading, so the refusal rests on
  // the bytes. It has to come after the successful replay above.
  write_file(mission / "data.txt", read_file(mission / "data.txt") + "\n");
  const struct {
    const char* args;
    const char* says;
  } refused[] = {
      {"--replay first/run.json -o third", "data.txt: is not the file the run read"},
      {"--replay first/run.json --threads 3", "not --threads"},
      {"--replay mission/data.txt", "is not the JSON of a run"},
      {"--replay nowhere.json", "nowhere.json: cannot be opened"},
  };
  // The data stay changed for all the cases, yet the --threads case must still be refused with the
  // message about the option.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args);
    const cli_result r = run_cli(cwd.path(), c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // Refusing the changed data must come before the output folder is made.
  EXPECT_FALSE(fs::exists(cwd / "third"));
}

// The tables of a run whose data break the bounds, and its summary: every reset marked,
// counted and said to be what lost the run; the paving table of the steps asked for.
TEST_F(Cli, AResetIsMarkedInTheTableAndCountedInTheSummary) {
  const fs::path pool = fs::path(TAVORIN_SOURCE_DIR) / "examples" / "pool";
  const cli_result r =
      run_cli(cwd.path(), quoted(pool) +
                              " --no-draw -o out --set range_error=0.02 --csv e.csv "
                              "--paving p.csv --paving-steps 0-20 --step-times");
  // Losing the estimate is a result, not an error, so the exit code stays 0.
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::regex_match(
      r.out, std::regex("437 samples, 10 static and 1 dynamic steps, 2 resets, No solution \\(no "
                        "pose agreed with the readings within their bounds, and the initial box "
                        "the state restarted from is wider than 5\\), [0-9.]+ s\n")))
      << r.out;
  const std::vector<std::string> rows = lines_of(read_file(cwd / "e.csv"));
  // One header and 10 static + 1 dynamic steps make 12 lines. The check is an ASSERT because rows
  // 10 and 11 are indexed below.
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0].substr(rows[0].find(",lost,")),
            ",lost,paved,splits,budget,contractions,pieces,outliers,reset,wall_time_s,"
            "tavorin_version");
  // Steps count from 0 below the header, so row 10 is step 9, the last static one. Read against
  // the header, the tail says lost 0, paved 1, splits 0, budget 40, some contractions, pieces 0,
  // outliers blank and reset 1.
  EXPECT_TRUE(
      std::regex_match(rows[10], std::regex("9,static,.*,0,1,0,40,[0-9]+,0,,1,[0-9.e-]+,[^,]+")))
      << rows[10];
  // The dynamic step has reset 1 as well, which with step 9 makes the 2 resets of the summary, and
  // here lost is 1: this is the step that ended the run.
  EXPECT_TRUE(std::regex_match(
      rows[11], std::regex("10,dynamic,.*,1,1,[0-9]+,6,[0-9]+,0,,1,[0-9.e-]+,[^,]+")))
      << rows[11];
  // No pieces are listed, so the table is its header alone. The range 0-20 reaches past the last
  // step, 10, and is accepted all the same.
  EXPECT_EQ(read_file(cwd / "p.csv"),
            "step,piece,x_inf,x_sup,y_inf,y_sup,heading_inf,heading_sup\n");
}

// The libraries the dynamic loader reports opening.
bool loaded_qt(const std::string& loader_report) {
  // The loader reports full file names, so a part of the name matches whatever folder and version
  // suffix surround it.
  return loader_report.find("libQt6Gui") != std::string::npos;
}

// LD_DEBUG=files makes the dynamic loader write its report to stderr, so r.err is searched here
// instead of being compared with an empty text. The run uses three threads and must still give the
// reference log byte for byte.
TEST_F(Cli, WithoutDrawingWritesTheLogAloneAndNeverLoadsQt) {
  const fs::path out = cwd / "out";
  const cli_result r =
      run_cli(cwd.path(),
              quoted(reference_mission("tiny-1")) + " -q --no-draw --threads 3 -o " + quoted(out),
              false, "LD_DEBUG=files");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(names_in(out), (std::set<std::string>{"info.txt", "run.json"}));
  EXPECT_EQ(read_file(out / "info.txt"), read_file(reference_mission("tiny-1") / "info.txt"));
  EXPECT_FALSE(loaded_qt(r.err));
}

// The pictures through the raster module the binary loads: Qt only for a map with circles.
TEST_F(Cli, WritesTheKeptOutputsAndLoadsQtOnlyForWidePens) {
  for (const golden_mission& g : golden_missions) {
    const std::string name = g.name;
    if (name != "pillars" && name != "pool-1") continue;
    SCOPED_TRACE(name);
    const fs::path out = cwd / name;
    const cli_result r = run_cli(cwd.path(), quoted(golden_input(g)) + " -q -o " + quoted(out),
                                 false, "LD_DEBUG=files");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(matches_golden(out, g));
    // Compares two truths, so it checks both directions: pillars must load Qt and pool-1 must not.
    EXPECT_EQ(loaded_qt(r.err), name == "pillars");
  }
}

TEST_F(Cli, ReadsAndWritesTheWorkingDirectoryByDefault) {
  copy_mission("tiny-1", cwd.path());
  const cli_result r = run_cli(cwd.path(), "--quiet --png");
  EXPECT_EQ(r.code, 0) << r.err;
  // Joins both streams, so that one comparison shows the quiet run silent on stdout and stderr
  // alike.
  EXPECT_EQ(r.out + r.err, "");
  std::set<std::string> expected = run_files();
  // With --png each picture gets a second file of the same stem beside it, as Rxy.png beside
  // Rxy.bmp.
  for (const pane_layout& p : pane_layouts)
    expected.insert(fs::path(p.file).replace_extension(".png").string());
  expected.insert({"observer.txt", "data.txt"});
  EXPECT_EQ(names_in(cwd.path()), expected);
}

TEST_F(Cli, WritesBesideTheMissionItIsGiven) {
  const fs::path mission = cwd / "mission";
  fs::create_directories(mission);
  copy_mission("tiny-1", mission);
  const cli_result r = run_cli(cwd.path(), "-q mission");
  EXPECT_EQ(r.code, 0) << r.err;
  std::set<std::string> expected = run_files();
  expected.insert({"observer.txt", "data.txt"});
  EXPECT_EQ(names_in(mission), expected);
  // Without -o the outputs go to the mission folder, and the working directory gains nothing.
  EXPECT_EQ(names_in(cwd.path()), std::set<std::string>{"mission"});
  EXPECT_EQ(read_file(mission / "info.txt"), read_file(reference_mission("tiny-1") / "info.txt"));
}

TEST_F(Cli, WritesToTheWorkingDirectoryWhenTheMissionFolderIsReadOnly) {
  const fs::path mission = cwd / "mission";
  fs::create_directories(mission);
  copy_mission("tiny-1", mission);
  // Takes the write permission from owner, group and others. The test needs an ordinary user,
  // since root may write regardless of these bits.
  fs::permissions(mission,
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const cli_result r = run_cli(cwd.path(), "-q mission");
  // Gives the owner's permission back before the checks, because files in a folder can be deleted
  // only while the folder is writable.
  fs::permissions(mission, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(r.code, 0) << r.err;
  // The change of folder is told on stderr even under -q, so that the user knows where the files
  // went.
  EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(cwd / "info.txt"), read_file(reference_mission("tiny-1") / "info.txt"));
}

TEST_F(Cli, ALostEstimateStillExitsZeroAndSaysSo) {
  copy_mission("tiny-1", cwd.path(), 9, "0.03 0.03 100 % x_noise y_noise heading_noise");
  const cli_result r = run_cli(cwd.path(), "");
  EXPECT_EQ(r.code, 0) << r.err;
  // The three static steps are as in the unchanged mission, but only 1 dynamic step runs instead
  // of 12: the run ends where the estimate is lost.
  EXPECT_TRUE(std::regex_match(
      r.out, std::regex("25 samples, 3 static and 1 dynamic steps, No solution [^\n]*\n")))
      << r.out;
  const std::string log = read_file(cwd / "info.txt");
  // Twelve characters are a newline and the 11 of "No solution", so the log must end right there,
  // with no newline after it.
  EXPECT_EQ(log.substr(log.size() - 12), "\nNo solution");
  // A lost run still draws its pictures.
  EXPECT_TRUE(fs::exists(cwd / "Rxy.bmp"));
}

TEST_F(Cli, DoubtfulDataLinesWarnOnStderrAndInTheSummary) {
  copy_mission("tiny-1", cwd.path());
  std::istringstream in(read_file(cwd / "data.txt"));
  std::string text;
  int n = 0;
  for (std::string l; std::getline(in, l);) {
    ++n;
    // Replacing the first blank puts the word in as column 2 and moves the later values one to the
    // right: "1 2 3" becomes "1 deep 2 3".
    if (n == 6) l.replace(l.find(' '), 1, " deep ");  // a word in the sixth line
    text += l + "\n";
  }
  write_file(cwd / "data.txt", text);
  const cli_result r = run_cli(cwd.path(), "-o out --no-draw");
  EXPECT_EQ(r.code, 0) << r.err;
  // The comparison is exact, so the one bad line gives one warning. The path starts with ./
  // because the mission defaults to the current folder.
  EXPECT_EQ(r.err,
            "tavorin: warning: ./data.txt:6: depth (column 2) is \"deep\", not a number; columns 2 "
            "to 8 keep the previous line's values\n");
  EXPECT_NE(r.out.find(", 1 warning on data.txt\n"), std::string::npos) << r.out;

  EXPECT_TRUE(fs::exists(cwd / "out" / "info.txt"));
}

TEST_F(Cli, ABrokenObserverFileExitsTwoNamingFileAndLine) {
  copy_mission("tiny-1", cwd.path(), 8, "0.1 % range_error heading_error");
  // An earlier log shows whether the failing run touches the outputs, as input and output share
  // this folder.
  write_file(cwd / "info.txt", "earlier log");
  const cli_result r = run_cli(cwd.path(), ". -o .");
  EXPECT_EQ(r.code, 2);
  // The pattern has to match the whole of stderr and lets a newline stand only at the end, so the
  // message must be a single line.
  EXPECT_TRUE(std::regex_match(r.err, std::regex("tavorin: \\./observer\\.txt:8: [^\n]+\n")))
      << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(names_in(cwd.path()), (std::set<std::string>{"observer.txt", "data.txt", "info.txt"}));
  EXPECT_EQ(read_file(cwd / "info.txt"), "earlier log");
}

TEST_F(Cli, AnUnwritableOutputExitsTwoNamingIt) {
  // A plain file in the place of a parent folder makes plain/out impossible to create, whoever
  // runs the test.
  write_file(cwd / "plain", "a file, not a folder");
  const cli_result r = run_cli(cwd.path(), quoted(reference_mission("tiny-1")) + " -o plain/out");
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(std::regex_match(r.err, std::regex("tavorin: plain/out: [^\n]+\n"))) << r.err;
  EXPECT_EQ(names_in(cwd.path()), std::set<std::string>{"plain"});
}

TEST_F(Cli, AMissingMissionFolderIsNamedOnceAndGetsNoOutputFolder) {
  // Runs with and without -o, since the output folder is the mission folder in one case and a
  // folder of its own in the other; neither may be created.
  for (const char* output : {"", " -o out"}) {
    SCOPED_TRACE(output);
    const cli_result r = run_cli(cwd.path(), std::string("-q nowhere") + output);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err,
              "tavorin: nowhere: the mission folder cannot be read (No such file or directory)\n");
    EXPECT_TRUE(names_in(cwd.path()).empty());
  }
}

TEST_F(Cli, ATableThatCannotBeWrittenFailsBeforeTheRun) {
  fs::create_directories(cwd / "a folder");
  const fs::path mission = reference_mission("tiny-1");
  const cli_result r = run_cli(cwd.path(), quoted(mission) + " -q -o out --csv 'a folder'");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "tavorin: a folder: is a folder, not a file\n");
  // The folder out must not exist either, which shows that the table's path is checked before the
  // run writes anything.
  EXPECT_EQ(names_in(cwd.path()), std::set<std::string>{"a folder"});
}

// Paths are bytes, whatever they hold; messages show those that are no UTF-8, and control
// characters, as \xNN.
TEST_F(Cli, FolderNamesAreBytesAndMessagesStayPrintable) {
  // The byte 0xff occurs in no valid UTF-8 text, so this name passes only if paths are handled as
  // plain bytes.
  const fs::path mission = cwd / "m\xff";
  fs::create_directories(mission);
  copy_mission("tiny-1", mission);
  const cli_result r =
      run_cli(cwd.path(), "-q 'm\xff' -o 'o\xff\x1b' --png --csv 'o\xff\x1b/t.csv'");
  EXPECT_EQ(r.code, 0) << r.err;
  // Every pane gives a .bmp and a .png, and the 3 more are info.txt, run.json and t.csv; with four
  // panes that would be 11 files.
  EXPECT_EQ(names_in(cwd / "o\xff\x1b").size(), 2 * pane_layouts.size() + 3);
  EXPECT_EQ(read_file(cwd / "o\xff\x1b" / "info.txt"),
            read_file(reference_mission("tiny-1") / "info.txt"));

  const cli_result bad = run_cli(cwd.path(), "-q 'm\xff' --csv 'none\xff\x1b[2J/t.csv'");
  EXPECT_EQ(bad.code, 2);
  // The doubled backslashes stand for the visible characters \xff and \x1b in the message. The
  // printable [2J after the escape byte is shown unchanged, and without that byte a terminal takes
  // it as text, not as a command to clear the screen.
  EXPECT_EQ(bad.err,
            "tavorin: none\\xff\\x1b[2J/t.csv: cannot be written (No such file or directory)\n");
}

// A run of the binary in the background, in the working folder of the test.
struct background_run : background_program {
  // The arguments go straight to execv with no shell between, so they need no quoting, and a
  // signal sent to the child reaches the run itself.
  background_run(const fs::path& cwd, const std::vector<std::string>& args)
      : background_program(TAVORIN_CLI, cwd, args) {}
};

TEST_F(Cli, AStopSignalEndsTheRunAndLeavesTheOutputAsItWas) {
  copy_slow_mission(cwd.path());
  write_file(cwd / "info.txt", "earlier log");
  write_file(cwd / "Rsivia.bmp", "earlier picture");
  write_file(cwd / "estimates.csv", "earlier table");
  // Taken once, before the loop: each stopped run must bring the folder back to this state, or the
  // following rounds fail too.
  const std::set<std::string> earlier = names_in(cwd.path());
  for (const auto& [signal, name] :
       {std::pair{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}}) {
    SCOPED_TRACE(name);
    background_run run(cwd.path(), {"-q", "--threads", "1", "--csv", "estimates.csv"});
    // Waits for the run folder so that the signal meets a run already under way, not a process
    // still starting. One thread and the slow mission leave time for the signal to arrive before
    // the end.
    ASSERT_TRUE(wait_until([&] { return holds_run_folder(cwd.path()); }));
    run.child.signal(signal);
    EXPECT_EQ(run.child.wait(), 128 + signal);
    // wait() gives 128 + the signal both for a process that exits with that code and for one the
    // signal kills, 130 for SIGINT either way. This check tells them apart: the run has to catch
    // the signal and exit by itself.
    EXPECT_FALSE(run.child.ended_by_signal());
    EXPECT_EQ(run.err(),
              std::string("tavorin: stopped by ") + name + "; the output was left as it was\n");
    EXPECT_EQ(names_in(cwd.path()), earlier);
    EXPECT_EQ(read_file(cwd / "info.txt"), "earlier log");
    EXPECT_EQ(read_file(cwd / "Rsivia.bmp"), "earlier picture");
    EXPECT_EQ(read_file(cwd / "estimates.csv"), "earlier table");
  }
}

TEST_F(Cli, TheFolderOfAKilledRunGoesWithTheNextRun) {
  copy_slow_mission(cwd.path());
  {
    background_run run(cwd.path(), {"-q", "--threads", "1"});
    ASSERT_TRUE(wait_until([&] { return holds_run_folder(cwd.path()); }));
    // SIGKILL cannot be caught, so the run has no chance to remove its folder, and that leftover
    // is what the next run has to deal with.
    run.child.signal(SIGKILL);
    // Has to come before ended_by_signal(), which reads the status stored here; until then it is 0
    // and counts as a normal exit.
    run.child.wait();
    ASSERT_TRUE(run.child.ended_by_signal());
  }
  ASSERT_TRUE(holds_run_folder(cwd.path()));
  // Reads the reference mission but writes into the folder of the killed run, so the copied
  // observer.txt and data.txt stay beside the new outputs.
  const cli_result r = run_cli(cwd.path(), quoted(reference_mission("tiny-1")) + " -q -o .");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(holds_run_folder(cwd.path()));
  std::set<std::string> expected = run_files();
  expected.insert({"observer.txt", "data.txt"});
  EXPECT_EQ(names_in(cwd.path()), expected);
}

// A signal at any moment, the moves at the end among them, leaves either the earlier files
// or every new one, and never a run folder.
TEST_F(Cli, ASignalAtAnyMomentLeavesTheFilesOfOneRun) {
  copy_mission("tiny-1", cwd.path());
  const std::string fresh_log = read_file(reference_mission("tiny-1") / "info.txt");
  const auto started = std::chrono::steady_clock::now();
  // Serves as the measure of how long a run takes, so that the random moments below spread over a
  // run's length on this machine, from its first microsecond to about its end.
  ASSERT_EQ(run_cli(cwd.path(), "-q").code, 0);
  const auto run_time = std::chrono::steady_clock::now() - started;
  std::mt19937_64 rng = test_rng();
  std::uniform_int_distribution<long long> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(run_time).count());
  int stopped = 0, completed = 0;
  for (int k = 0; k < 12; ++k) {
    // A completed round replaces these files, so the earlier contents are put back before each
    // run.
    for (const pane_layout& p : pane_layouts) write_file(cwd / p.file, "earlier picture");
    write_file(cwd / "info.txt", "earlier log");
    background_run run(cwd.path(), {"-q"});
    std::this_thread::sleep_for(std::chrono::microseconds(moment(rng)));
    // The run may have ended by now. Its process number stays reserved until wait() collects it,
    // so the signal cannot hit another process.
    run.child.signal(SIGTERM);
    const int code = run.child.wait();
    SCOPED_TRACE("exit code " + std::to_string(code) + ", " + run.err());
    // Before the handler is in place the signal ends the process as it always did.
    const bool fresh = code == 0;
    // A signal before or after the handler is set gives 143 here either way, so the exit code
    // alone tells a stopped run from a completed one.
    EXPECT_TRUE(code == 0 || code == 128 + SIGTERM);
    (fresh ? completed : stopped) += 1;
    EXPECT_FALSE(holds_run_folder(cwd.path()));
    EXPECT_EQ(read_file(cwd / "info.txt"), fresh ? fresh_log : "earlier log");
    // Each picture must be new exactly when the log is new, which rules out a mixture of two runs'
    // files.
    for (const pane_layout& p : pane_layouts)
      EXPECT_EQ(read_file(cwd / p.file) == "earlier picture", !fresh) << p.file;
  }
  std::cout << "[ signals  ] " << stopped << " runs stopped, " << completed << " completed\n";
}

TEST_F(Cli, ShowsProgressOnlyOnATerminal) {
  copy_mission("tiny-1", cwd.path());
  const cli_result r = run_cli(cwd.path(), "", true);
  EXPECT_EQ(r.code, 0) << r.out;
  // The last redraw shows the last sample localised; the summary follows on a clean line.
  EXPECT_NE(r.out.find("sample 15 of 15"), std::string::npos) << r.out;
  // The carriage return goes back to the start of the progress line and the escape sequence erases
  // it to its end, so no remnant of the bar precedes the summary. The 15 samples of the bar are
  // the 3 static and 12 dynamic steps.
  EXPECT_NE(r.out.find("\r\x1b[K25 samples, 3 static and 12 dynamic steps"), std::string::npos)
      << r.out;

  const cli_result quiet = run_cli(cwd.path(), "-q", true);
  EXPECT_EQ(quiet.code, 0);
  // Under the pseudo-terminal out holds stderr as well, so this shows both the progress and the
  // summary silenced.
  EXPECT_EQ(quiet.out, "");
}

TEST_F(Cli, WithNoMissionHereRunsTheBundledExample) {
  const fs::path example = fs::path(TAVORIN_SOURCE_DIR) / "examples" / "pool";
  const cli_result r = run_cli(cwd.path(), "-q -o out");
  // The expected result depends on whether the source tree holds both files of the example: with
  // them the run succeeds and names their folder on stderr, otherwise it must end with code 2.
  if (fs::exists(example / "observer.txt") && fs::exists(example / "data.txt")) {
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find(example.lexically_normal().string()), std::string::npos) << r.err;
    EXPECT_EQ(names_in(cwd / "out"), run_files());
  } else {
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("bundled example"), std::string::npos) << r.err;
  }
}

TEST_F(Cli, CommandLineErrorsExitTwoAndHelpAndVersionZero) {
  struct cli_case {
    const char* args;
    int code;
    const char* shown;  // expected in stdout or stderr
  };
  const cli_case cases[] = {
      {"--version", 0, "tavorin " TAVORIN_VERSION},
      {"--help", 0, "--csv"},
      {"--help", 0, "--no-draw"},
      {"--help", 0, "--threads"},
      {"--threads -1", 2, "--threads"},
      {"--threads many", 2, "--threads"},
      {"--no-draw --png", 2, "--png"},
      {"--bogus", 2, "--bogus"},
      {"one two", 2, "two"},
      {"--csv", 2, "--csv"},
      {"--help", 0, "--paving-steps"},
      {"--paving-steps 3", 2, "needs --paving FILE"},
      {"--paving p.csv --paving-steps 3-1", 2, "the range 3-1 ends before it starts"},
      {"--paving p.csv --paving-steps x", 2, "such as 10,20-30"},
  };
  for (const cli_case& c : cases) {
    SCOPED_TRACE(c.args);
    const cli_result r = run_cli(cwd.path(), c.args);
    EXPECT_EQ(r.code, c.code);
    // Searches both streams together, since the cases hold answers such as the help text as well
    // as error messages.
    EXPECT_NE((r.out + r.err).find(c.shown), std::string::npos) << r.out << r.err;
    // The folder is shared by all the cases, so it is checked after each one, and the trace names
    // the case that left a file.
    EXPECT_TRUE(names_in(cwd.path()).empty());
  }
}
}  // namespace
