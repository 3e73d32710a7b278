#include <iostream>

#include "mission/mission.h"

namespace {
class quiet_status : public mission_status {
 public:
  void show(const std::string&, bool) override {}
};
}  // namespace

int main(int argc, char** argv) {
  mission_paths paths;
  if (argc > 1) paths.input_folder = argv[1];
  if (argc > 2) paths.output_folder = argv[2];
  mission m;
  quiet_status status;
  try {
    const run_summary s = GO(m, paths, status);
    std::cout << s.samples << " " << s.static_steps << " " << s.dynamic_steps << " " << s.lost
              << "\n";
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
}
