// tavorin-map: writes an observer.txt from the settings of one and a map, which may come from
// a GIS or CAD file (tools/map_file.h). The settings come from --observer, or from --map
// when that is an observer.txt, each overridden by --set; without either, --set must give
// every one of them. The settings are held to the limits reading observer.txt applies.
// Exits with 2 on a usage error or bad input, naming the file, and 1 on anything unforeseen.
#include <CLI/CLI.hpp>
#include <exception>
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/build_version.h"
#include "interval/shortest_text.h"
#include "observer/observer_file.h"
#include "observer/setting_assignment.h"
#include "observer/setting_limits.h"
#include "tools/map_file.h"
#include "tools/map_options.h"

namespace {
struct map_command {
  std::string observer, map, out;
  map_options options;
  // Holds --map-offset as parsed, empty when it was not given; take_map_offset copies it into
  // options after parsing.
  std::vector<double> offset;
  std::vector<std::string> assignments;
  bool quiet = false;
};

// The settings no --set gave, when no file gave any.
std::string settings_missing(const std::vector<std::string>& assignments) {
  std::set<std::string> given;
  // The name is what stands before the first "="; an assignment without one counts under its whole
  // text.
  for (const std::string& a : assignments) given.insert(a.substr(0, a.find('=')));
  std::string missing;
  for (const setting& s : settings_in_file_order)
    if (!given.count(s.name)) missing += (missing.empty() ? "" : ", ") + std::string(s.name);
  return missing;
}

// Reads the sources, then applies the --set assignments in the order given, and only then checks
// the limits. Settings must come from a file or be named in full by --set, so that no default
// value slips into the output unnoticed.
std::string observer_text_of(const map_command& c) {
  const mission_sources sources = read_mission_sources(c.observer, c.map, c.options, {});
  observer_file file = sources.file;
  if (!sources.settings_read) {
    const std::string missing = settings_missing(c.assignments);
    if (!missing.empty())
      throw std::invalid_argument(
          "no observer.txt gives the settings (--observer FILE), so --set must give each; "
          "missing: " +
          missing);
  }
  for (const std::string& a : c.assignments) {
    try {
      assign_setting(file.settings, a);
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument(a + ": " + e.what());
    }
  }
  // Checks the final values, so a --set can replace a value from the file that is out of its
  // limits. An empty text means no fault.
  const std::string fault = settings_fault(file.settings);
  if (!fault.empty()) throw std::invalid_argument(fault);
  // Goes to standard error, as standard output may be carrying the observer.txt itself.
  if (!c.quiet && !sources.map_summary.empty())
    std::cerr << "tavorin-map: " << c.map << ": " << sources.map_summary << "\n";
  std::string title = version_line("tavorin-map");
  if (!c.observer.empty()) title += ", settings of " + c.observer;
  if (!c.map.empty()) title += ", map of " + c.map;
  // Scale and offset apply only to a map read by GDAL, the one case with a summary. An explicit
  // --map-offset 0,0 is named as well, since the test is whether two numbers were given.
  if (!sources.map_summary.empty() && (c.options.scale != 1 || c.offset.size() == 2))
    title += " (scale " + shortest_text(c.options.scale) + ", offset " +
             shortest_text(c.options.offset_x) + "," + shortest_text(c.options.offset_y) + ")";
  return observer_file_text(file.settings, file.map, title);
}
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes an observer.txt from the settings of one and a map of GIS or CAD files.",
               "tavorin-map"};
  map_command c;
  app.add_option("--observer", c.observer,
                 "an observer.txt whose settings (and map, unless --map is given) are taken")
      ->type_name("FILE");
  app.add_option("--map", c.map,
                 "the map: a GeoJSON, GeoPackage, Shapefile or DXF file, or an observer.txt "
                 "(whose settings are taken too, unless --observer is given)")
      ->type_name("FILE");
  add_map_file_options(app, c.options, c.offset);
  app.add_option("--set", c.assignments,
                 "override a setting, NAME=VALUE with the names of observer.txt (repeatable)")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  app.add_option("-o,--output", c.out, "the observer.txt to write (default: standard output)")
      ->type_name("FILE");
  app.add_flag("-q,--quiet", c.quiet, "no line saying what the map held");
  app.set_version_flag("--version", version_line("tavorin-map"));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also throws for --help and --version, for which exit prints the text and returns 0;
    // its various codes for real usage errors all become 2.
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (c.observer.empty() && c.map.empty()) {
    std::cerr << "tavorin-map: give --observer FILE, --map FILE or both\n"
                 "Run with --help for more information.\n";
    return 2;
  }
  // Must come before observer_text_of, which reads the offset from options alone.
  take_map_offset(c.options, c.offset);
  try {
    // The whole text is made before the output is opened and truncated, so bad input leaves an
    // existing file as it was, and --output may name a file that is also read.
    const std::string text = observer_text_of(c);
    if (c.out.empty()) {
      std::cout << text;
      return std::cout.flush() ? 0 : 1;
    }
    std::ofstream out(c.out, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes what is still buffered, so the test that follows also catches a write that
    // fails only at the end.
    out.close();
    if (!out) throw std::runtime_error(c.out + ": cannot be written");
    return 0;
  } catch (const std::runtime_error& e) {
    std::cerr << "tavorin-map: " << e.what() << "\n";
    // std::invalid_argument is a logic_error, not a runtime_error, and so needs its own handler to
    // exit with 2 as well.
    return 2;
  } catch (const std::invalid_argument& e) {
    std::cerr << "tavorin-map: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "tavorin-map: internal error: " << e.what() << "\n";
    return 1;
  }
}
