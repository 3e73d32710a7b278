#include "tools/mission_files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/number_text.h"

namespace {
std::string numbers(std::initializer_list<double> values) {
  std::string line;
  for (double v : values) {
    if (!line.empty()) line += ' ';
    line += shortest_text(v);
  }
  return line;
}

void write_file(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error(file.string() + ": cannot be written");
}
}  // namespace

std::string observer_text(const scenario& s) {
  const observer_settings& o = s.settings;
  std::ostringstream out;
  out << "% scenario " << s.name << ": " << s.description << "\n";
  out << o.window_size << " % window_size\n";
  out << o.outlier_count << " % outlier_count\n";
  out << o.static_bisections << " % static_bisections\n";
  out << o.dynamic_bisections << " % dynamic_bisections\n";
  out << numbers({o.x_min, o.x_max, o.y_min, o.y_max}) << " % x_min x_max y_min y_max\n";
  out << numbers({o.heading_offset}) << " % heading_offset\n";
  out << numbers({o.heading_min, o.heading_max}) << " % heading_min heading_max\n";
  out << numbers({o.range_error, o.heading_error}) << " % range_error heading_error\n";
  out << numbers({o.x_noise, o.y_noise, o.heading_noise}) << " % x_noise y_noise heading_noise\n";
  out << numbers({o.area_x, o.area_y, o.area_radius}) << " % area_x area_y area_radius\n";
  out << "% circles: count, then cx cy r\n" << s.pillars.size() << "\n";
  for (const pillar& p : s.pillars) out << numbers({p.x, p.y, p.radius}) << "\n";
  out << "% segments (counter-clockwise): count, then x1 y1 x2 y2\n" << s.walls.size() << "\n";
  for (const wall& w : s.walls) out << numbers({w.x1, w.y1, w.x2, w.y2}) << "\n";
  return out.str();
}

std::string data_text(const scenario& s, std::uint64_t seed, const simulated_mission& m) {
  std::ostringstream out;
  out << "% time depth beam range heading turn_rate propulsion extra\n";
  out << "% scenario " << s.name << " seed " << seed << "\n";
  // The fixed decimals are those the simulation rounded each reading to, so every value
  // reads back as the double the trajectory was computed with.
  for (const data_sample& d : m.samples)
    out << fixed_text(d.time, column_decimals::time) << ' '
        << fixed_text(d.depth, column_decimals::depth) << ' ' << shortest_text(d.beam) << ' '
        << fixed_text(d.range, column_decimals::range) << ' '
        << fixed_text(d.heading, column_decimals::heading) << ' '
        << fixed_text(d.turn_rate, column_decimals::turn_rate) << ' '
        << fixed_text(d.propulsion, column_decimals::propulsion) << ' ' << shortest_text(d.extra)
        << "\n";
  return out.str();
}

std::string truth_text(const simulated_mission& m) {
  std::ostringstream out;
  write_truth(out, m.truth);
  return out.str();
}

void write_mission(const std::filesystem::path& folder, const scenario& s, std::uint64_t seed,
                   const simulated_mission& m) {
  std::filesystem::create_directories(folder);
  write_file(folder / "observer.txt", observer_text(s));
  write_file(folder / "data.txt", data_text(s, seed, m));
  write_file(folder / "truth.txt", truth_text(m));
}
