#include "observer/observer.h"

#include <string>
#include <type_traits>

#include "observer/data_file.h"

namespace {
// The next record line; a file that ends first is an error at the record it lacks.
void next_record(data_file& file, char (&buffer)[256], const std::string& what) {
  if (!file.read_data_line(buffer))
    throw input_error(file.path(), file.line() + 1, "the file ends before " + what);
}

// Scans the next record into its fields, all integers or all reals.
template <class T>
void read_record(data_file& file, const std::string& what, std::initializer_list<T*> fields) {
  char buffer[256];
  next_record(file, buffer, what);
  T values[4];
  const int n = static_cast<int>(fields.size());
  int scanned = 0;
  if constexpr (std::is_same_v<T, int>)
    scanned = scan_ints(buffer, values, n);
  else
    scanned = scan_reals(buffer, values, n);
  if (scanned < n) file.fail("expected " + what);
  int i = 0;
  for (T* f : fields) *f = values[i++];
}

void read_ints(data_file& file, const std::string& what, std::initializer_list<int*> fields) {
  read_record(file, what, fields);
}

void read_reals(data_file& file, const std::string& what, std::initializer_list<double*> fields) {
  read_record(file, what, fields);
}
}  // namespace

observer::observer(const std::filesystem::path& path) {
  data_file file(path);
  read_ints(file, "window_size (an integer)", {&window_size});
  if (window_size < 1) file.fail("window_size must be at least 1");
  read_ints(file, "outlier_count (an integer)", {&outlier_count});
  if (outlier_count < 0 || outlier_count > window_size - 1)
    file.fail("outlier_count must lie between 0 and window_size - 1 = " +
              std::to_string(window_size - 1));
  read_ints(file, "static_bisections (an integer)", {&static_bisections});
  read_ints(file, "dynamic_bisections (an integer)", {&dynamic_bisections});
  read_reals(file, "four reals: x_min x_max y_min y_max", {&x_min, &x_max, &y_min, &y_max});
  read_reals(file, "heading_offset (a real)", {&heading_offset});
  read_reals(file, "two reals: heading_min heading_max", {&heading_min, &heading_max});
  read_reals(file, "two reals: range_error heading_error", {&range_error, &heading_error});
  read_reals(file, "three reals: x_noise y_noise heading_noise",
             {&x_noise, &y_noise, &heading_noise});
  read_reals(file, "three reals: area_x area_y area_radius", {&area_x, &area_y, &area_radius});

  read_ints(file, "the circle count (an integer)", {&circle_count});
  for (int i = 0; i < circle_count; ++i) {
    double cx, cy, r;
    read_reals(file, "circle " + std::to_string(i + 1) + ": three reals cx cy r", {&cx, &cy, &r});
    circle_x.push_back(cx);
    circle_y.push_back(cy);
    circle_radius.push_back(r);
  }
  read_ints(file, "the segment count (an integer)", {&segment_count});
  for (int j = 0; j < segment_count; ++j) {
    double x1, y1, x2, y2;
    read_reals(file, "segment " + std::to_string(j + 1) + ": four reals x1 y1 x2 y2",
               {&x1, &y1, &x2, &y2});
    segment_x1.push_back(x1);
    segment_y1.push_back(y1);
    segment_x2.push_back(x2);
    segment_y2.push_back(y2);
  }
  build_initial_box();
}

void observer::add_segment(double x1, double y1, double x2, double y2) {
  segment_x1.push_back(x1);
  segment_y1.push_back(y1);
  segment_x2.push_back(x2);
  segment_y2.push_back(y2);
  ++segment_count;
}

void observer::add_circle(double cx, double cy, double r) {
  circle_x.push_back(cx);
  circle_y.push_back(cy);
  circle_radius.push_back(r);
  ++circle_count;
}

void observer::add_walls(std::initializer_list<std::pair<double, double>> corners) {
  const std::pair<double, double>* previous = nullptr;
  for (const auto& corner : corners) {
    if (previous) add_segment(previous->first, previous->second, corner.first, corner.second);
    previous = &corner;
  }
}

void observer::build_initial_box() {
  initial_box[1] = interval(x_min, x_max);
  initial_box[2] = interval(y_min, y_max);
  initial_box[3] = interval(heading_min, heading_max);
}

void observer::reset() {
  trail_x.clear();
  trail_y.clear();
  trail_heading.clear();
  trail_beam.clear();
  trail_range.clear();
  state = initial_box;
}
