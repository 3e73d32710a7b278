// tavorin-evaluate: compares the log of a replay with the true trajectory of a simulated
// mission. Exits with 0 when every logged box holds the true pose and the run was not
// lost, 1 when not, 2 when the command line or the files are at fault.
#include <CLI/CLI.hpp>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "files/build_version.h"
#include "files/staged_output.h"
#include "observer/observer.h"
#include "tools/evaluation.h"
#include "tools/log_reader.h"
#include "tools/truth_file.h"

namespace {
// Puts the table in place as a run puts its files (files/staged_output.h), with the lock of
// its folder held, never over one of the files it was made from.
void write_table(const std::filesystem::path& file, const std::string& text,
                 const std::vector<std::pair<std::filesystem::path, std::string>>& inputs) {
  const std::filesystem::path folder =
      file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  if (!std::filesystem::is_directory(folder))
    throw std::runtime_error(file.string() + ": cannot be written (no folder " + folder.string() +
                             ")");
  staged_output staged(folder);
  for (const auto& [input, what] : inputs)
    staged.keep(input, what + ", which the evaluation reads");
  staged.create_at(file).stream() << text;
  staged.commit();
}
}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  CLI::App app{"Checks a replay's log against the true trajectory of its mission."};
  std::string folder;
  std::string log_file;
  app.add_option("mission", folder, "folder with observer.txt and truth.txt")
      ->required()
      ->check(CLI::ExistingDirectory);
  app.add_option("--log", log_file,
                 "the log to check, or a table of estimates written by tavorin --csv or --smooth "
                 "(default: MISSION/info.txt)");
  std::string table_file;
  app.add_option("--table", table_file,
                 "also write one CSV row per logged step beside its true pose to this file")
      ->type_name("FILE");
  app.set_version_flag("--version", version_line("tavorin-evaluate"));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  try {
    const fs::path log_path = log_file.empty() ? fs::path(folder) / "info.txt" : fs::path(log_file);
    const observer obs(fs::path(folder) / "observer.txt");
    const mission_log log = read_estimates(log_path);
    const std::vector<true_pose> truth = read_truth(fs::path(folder) / "truth.txt");
    const evaluation e = evaluate(log, truth, obs.settings.window_size);
    if (!table_file.empty())
      write_table(table_file, step_table(log, truth, obs.settings.window_size),
                  {{fs::path(folder) / "observer.txt", "the mission's observer.txt"},
                   {fs::path(folder) / "truth.txt", "the mission's truth.txt"},
                   {log_path, "the log"}});
    std::cout << evaluation_table(log_path.string(), e);
    return e.contained == e.steps && !e.lost ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "tavorin-evaluate: " << e.what() << "\n";
    return 2;
  }
}
