// A read-only view of the observer's map: segments from (x1, y1) to (x2, y2) and
// circles of centre (cx, cy) and radius r, element i of each vector describing
// element i of the map in file order.
#pragma once

#include <vector>

struct map_view {
  const std::vector<double>& x1;
  const std::vector<double>& y1;
  const std::vector<double>& x2;
  const std::vector<double>& y2;
  const std::vector<double>& cx;
  const std::vector<double>& cy;
  const std::vector<double>& r;
};
