// Views that keep every report of a paving or a localisation step, in order, with the boxes
// as they stood when reported.
#pragma once

#include <string>
#include <vector>

#include "observer/localisation_view.h"
#include "observer/observer.h"
#include "support/recording_paving_view.h"

// Each report of a step, with the observer's state when it was made; a sample's report
// keeps its range in the state's place as a one-coordinate box.
struct step_report {
  std::string kind;  // "sample", "estimate", "trail", "window" or "end"
  box state;
};

class recording_localisation_view : public localisation_view {
 public:
  void sample(double, double range) override {
    box b(1);
    b[1] = interval(range, range);
    reports.push_back({"sample", b});
  }
  paving_view& paving() override { return pieces; }
  void estimate(const observer& obs, double) override {
    reports.push_back({"estimate", obs.state});
  }
  void trail(const observer& obs) override { reports.push_back({"trail", obs.state}); }
  void window(const observer& obs) override { reports.push_back({"window", obs.state}); }
  void step_end(const observer& obs) override { reports.push_back({"end", obs.state}); }

  std::vector<std::string> kinds() const {
    std::vector<std::string> k;
    for (const step_report& r : reports) k.push_back(r.kind);
    return k;
  }

  std::vector<step_report> reports;
  recording_paving_view pieces;
};
