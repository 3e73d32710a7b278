// tavorin-evaluate: compares the log of a replay with the true trajectory of a simulated
// mission. Exits with 0 when every logged box holds the true pose and the run was not
// lost, 1 when not, 2 when the command line or the files are at fault.
#include <CLI/CLI.hpp>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "files/build_version.h"
#include "observer/observer.h"
#include "tools/evaluation.h"
#include "tools/log_reader.h"
#include "tools/truth_file.h"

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
    if (!table_file.empty()) {
      std::ofstream table(table_file, std::ios::binary | std::ios::trunc);
      table << step_table(log, truth, obs.settings.window_size);
      table.close();
      if (!table) throw std::runtime_error(table_file + ": cannot be written");
    }
    std::cout << evaluation_table(log_path.string(), e);
    return e.contained == e.steps && !e.lost ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "tavorin-evaluate: " << e.what() << "\n";
    return 2;
  }
}
