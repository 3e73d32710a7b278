// A status line for runs under test that keeps every text shown and every step reported
// (mission/mission.h has the one that says nothing).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mission/mission.h"

struct step_record {
  int sample;
  int count;
  double time;
  box state;
};

class recording_status : public mission_status {
 public:
  explicit recording_status(char point = '.') : point_(point) {}
  void show(const std::string& text, bool repaint) override { shown.emplace_back(text, repaint); }
  void step_done(int sample, int count, double time, const box& state) override {
    steps.push_back({sample, count, time, state});
  }
  char decimal_point() const override { return point_; }

  std::vector<std::pair<std::string, bool>> shown;  // text, and whether it asked for a repaint
  std::vector<step_record> steps;

 private:
  char point_;
};
