// Fuzzes the reading of observer.txt. Every input is either refused with an input_error
// that names the file and a line it has, or read into settings that a run can use (a
// window of at least one sample, an outlier count below it, no value that is nan, in the
// settings or the map); what was read is written back with observer_file_text and must
// read back to the same text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_folder.h"
#include "input_error_check.h"
#include "observer/observer_file.h"

namespace {
void check_read(const observer_file& read) {
  const observer_settings& s = read.settings;
  if (s.window_size < 1 || s.outlier_count < 0 || s.outlier_count > s.window_size - 1) {
    std::fprintf(stderr, "read window_size %d and outlier_count %d\n", s.window_size,
                 s.outlier_count);
    std::abort();
  }
  for (const setting& field : settings_in_file_order) {
    if (field.real != nullptr && std::isnan(s.*(field.real))) {
      std::fprintf(stderr, "read %s as nan\n", field.name);
      std::abort();
    }
  }
  const observer_map& m = read.map;
  for (const auto* values : {&m.segment_x1, &m.segment_y1, &m.segment_x2, &m.segment_y2,
                             &m.circle_x, &m.circle_y, &m.circle_radius}) {
    for (double v : *values) {
      if (std::isnan(v)) {
        std::fprintf(stderr, "read a map value as nan\n");
        std::abort();
      }
    }
  }
}

void check_round_trip(const fuzz_folder& folder, const observer_file& read) {
  const std::string text = observer_file_text(read.settings, read.map, "written back");
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const observer_file again = read_observer_file(folder.write("again.txt", bytes, text.size()));
  const std::string text_again = observer_file_text(again.settings, again.map, "written back");
  if (text_again == text) return;
  std::fprintf(stderr, "written back:\n%s\nread back and written again:\n%s\n", text.c_str(),
               text_again.c_str());
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz_folder folder("observer_file");
  const std::filesystem::path file = folder.write("observer.txt", data, size);
  observer_file read;
  try {
    read = read_observer_file(file);
  } catch (const input_error& e) {
    check_refusal(e, {{file, line_count(data, size)}});
    return 0;
  }
  check_read(read);
  check_round_trip(folder, read);
  return 0;
}
