// tavorin_replay_core [MISSION_FOLDER [OUTPUT_FOLDER [THREADS]]]: the mission driver alone,
// with no panes to draw into, its pavings on THREADS threads (default 1, 0 for the cores
// available); writes info.txt and prints one line: the sample and step counts and whether
// the estimate was kept or lost ("No solution").
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "files/staged_output.h"
#include "mission/mission.h"

int main(int argc, char** argv) {
  const std::filesystem::path input = argc > 1 ? argv[1] : ".";
  const std::filesystem::path output = argc > 2 ? argv[2] : ".";
  mission m;
  m.run.input_folder = input;
  m.run.threads = argc > 3 ? std::atoi(argv[3]) : 1;
  silent_status status;
  try {
    staged_output staged(output);
    const run_summary s = GO(m, staged.create("info.txt").stream(), status);
    staged.commit();
    std::cout << counts_text(s) << ", "
              << (s.lost ? "No solution (" + lost_text(s) + ")" : "estimate kept") << "\n";
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
}
