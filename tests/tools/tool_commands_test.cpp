// The simulator and the evaluation tool keep the command-line conventions of tavorin:
// --help and --version exit 0, a usage error exits 2 with a message, a number out of range
// is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/temp_folder.h"

namespace {
struct run_result {
  int code;
  std::string output;
};

run_result run(const std::string& command) {
  std::string output;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return {-1, ""};
  char chunk[4096];
  while (std::size_t n = std::fread(chunk, 1, sizeof chunk, p)) output.append(chunk, n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

struct command_case {
  const char* tool;
  const char* arguments;
  int code;
  const char* says;
};

TEST(ToolCommands, HelpVersionAndUsageErrorsExitAsTavorinDoes) {
  temp_folder out;
  const std::string folder = (out / "m").string();
  const command_case cases[] = {
      {TAVORIN_SIMULATE, "--help", 0, "--scenario"},
      {TAVORIN_SIMULATE, "--version", 0, "tavorin-simulate " TAVORIN_VERSION},
      {TAVORIN_SIMULATE, "--scenario pool --out X", 2, "--seed"},
      {TAVORIN_SIMULATE, "--scenario nowhere --seed 1 --out X", 2, "nowhere"},
      {TAVORIN_EVALUATE, "--help", 0, "--log"},
      {TAVORIN_EVALUATE, "--version", 0, "tavorin-evaluate " TAVORIN_VERSION},
      {TAVORIN_EVALUATE, "", 2, "mission"},
  };
  for (const command_case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
    const run_result r = run(std::string(c.tool) + " " + c.arguments);
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
  for (const char* seed : {"-1", "1.5", "x"}) {
    SCOPED_TRACE(seed);
    const run_result r =
        run(std::string(TAVORIN_SIMULATE) + " --scenario pool --seed " + seed + " --out " + folder);
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("whole number"), std::string::npos) << r.output;
  }
}
}  // namespace
