// tavorin-simulate: writes a simulated mission (observer.txt, data.txt and truth.txt)
// for a named scenario and a seed, with the scenario's settings overridden by --set.
// Exits with 2 on a usage error and with 1 when it cannot simulate or write the mission.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "observer/setting_assignment.h"
#include "observer/setting_limits.h"
#include "tools/mission_files.h"
#include "tools/scenario.h"
#include "tools/simulation.h"

namespace {
// The limits read_observer_file puts on every record, so that the mission written reads
// back.
void check_settings(const observer_settings& o) {
  for (int record = 1; record <= 10; ++record) {
    const std::string fault = record_fault(o, record);
    if (!fault.empty()) throw std::invalid_argument(fault);
  }
}
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes a simulated mission with its true trajectory."};
  std::vector<std::string> names;
  std::string description = "Scenarios:";
  for (const scenario& s : known_scenarios()) {
    names.push_back(s.name);
    description += "\n  " + s.name + ": " + s.description;
  }
  app.footer(description);

  std::string name;
  std::uint64_t seed = 0;
  std::string out;
  int samples = 0;
  std::vector<std::string> assignments;
  app.add_option("--scenario", name, "scenario name")->required()->check(CLI::IsMember(names));
  // The digits alone: an unsigned option would otherwise take "-1" as 2^64 - 1.
  const CLI::Validator whole_number(
      [](std::string& text) {
        const bool digits =
            !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        return digits ? std::string() : "expects a whole number of 0 or more, not " + text;
      },
      "UINT");
  app.add_option("--seed", seed, "seed of the random generator")->required()->check(whole_number);
  app.add_option("--out", out, "folder that receives the three files")->required();
  app.add_option("--samples", samples, "number of samples (default: about 60 time units)")
      ->check(CLI::PositiveNumber);
  app.add_option("--set", assignments,
                 "override one of the scenario's settings, NAME=VALUE with the names of "
                 "observer.txt (repeatable; the vehicle holds still for window_size samples)")
      ->allow_extra_args(false)
      ->type_name("NAME=VALUE");
  app.set_version_flag("--version", std::string("tavorin-simulate ") + TAVORIN_VERSION);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  try {
    scenario s = find_scenario(name);
    for (const std::string& a : assignments) assign_setting(s.settings, a);
    check_settings(s.settings);
    const simulated_mission m = simulate(s, seed, samples);
    write_mission(out, s, seed, m);
    // The replay logs every sample but the last ten.
    const std::size_t logged = m.samples.size() > 10 ? m.samples.size() - 10 : 0;
    std::cout << s.name << " seed " << seed << ": " << m.samples.size()
              << " samples, the log reaches t = " << m.samples[logged].time << ", written to "
              << out << "\n";
  } catch (const std::exception& e) {
    std::cerr << "tavorin-simulate: " << e.what() << "\n";
    return 1;
  }
}
