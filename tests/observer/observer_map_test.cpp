// Building a map of walls and pillars.
#include "observer/observer_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
TEST(ObserverMap, WallsJoinEachCornerToTheNextAndKeepTheCountsInStep) {
  observer_map m;
  m.add_walls({{0, 0}, {4, 0}, {4, 3}});
  m.add_circle(1, 2, 0.5);
  EXPECT_EQ(m.segment_count(), 2);
  EXPECT_EQ(m.segment_x1, (std::vector<double>{0, 4}));
  EXPECT_EQ(m.segment_y1, (std::vector<double>{0, 0}));
  EXPECT_EQ(m.segment_x2, (std::vector<double>{4, 4}));
  EXPECT_EQ(m.segment_y2, (std::vector<double>{0, 3}));
  EXPECT_EQ(m.circle_count(), 1);
  EXPECT_EQ(m.circle_radius, std::vector<double>{0.5});
  // A single corner makes no wall.
  observer_map point;
  point.add_walls({{1, 1}});
  EXPECT_EQ(point.segment_count(), 0);
}
}  // namespace
