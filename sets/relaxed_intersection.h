// The relaxed intersection keeps what at least q of several sets allow. On one
// coordinate the result is the hull of the stretches of the target covered at least q
// times (gaps between them stay in); no stretch gives the empty interval.
#pragma once

#include <vector>

#include "interval/interval.h"
#include "sets/box.h"

// One end of an input interval: side +1 opens an interval, -1 closes one.
struct borne {
  double value;
  int side;
};

// The target is read and overwritten; empty inputs take part with their stored bounds.
void RelaxedIntersection(interval& target, int q, const std::vector<interval>& inputs);
// Coordinate by coordinate; every input box needs at least the target's dimension.
void RelaxedIntersection(box& target, int q, const std::vector<box>& inputs);
