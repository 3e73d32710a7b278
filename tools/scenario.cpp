#include "tools/scenario.h"

#include <stdexcept>

namespace {
// The 9 by 5 pool, walls counter-clockwise from the origin.
std::vector<wall> pool_walls() { return {{0, 0, 9, 0}, {9, 0, 9, 5}, {9, 5, 0, 5}, {0, 5, 0, 0}}; }

scenario pool() {
  scenario s;
  s.name = "pool";
  s.description = "the empty 9 by 5 pool swept lawn-mower fashion in three rows";
  s.walls = pool_walls();
  s.path = {{1.2, 1.0}, {7.8, 1.0}, {7.8, 2.5}, {1.2, 2.5}, {1.2, 4.0}, {7.8, 4.0}};
  return s;
}

scenario pillars() {
  scenario s;
  s.name = "pillars";
  s.description = "the pool with three round pillars, a figure of eight around two of them";
  s.walls = pool_walls();
  s.pillars = {{3.0, 2.5, 0.4}, {6.0, 2.5, 0.4}, {7.8, 4.3, 0.25}};
  // The loop crosses itself between the two pillars: anticlockwise round the right one,
  // clockwise round the left one.
  s.path = {{4.5, 2.5}, {6.0, 1.2}, {7.6, 2.5}, {6.0, 3.8},
            {4.5, 2.5}, {3.0, 1.2}, {1.4, 2.5}, {3.0, 3.8}};
  return s;
}

scenario lshape() {
  scenario s;
  s.name = "lshape";
  s.description =
      "an L-shaped room (a 9 by 3 arm and a 4.2 by 5 arm) followed round its bend, with "
      "occasional wrong ranges";
  s.walls = {{0, 0, 9, 0},     {9, 0, 9, 3},   {9, 3, 4.2, 3},
             {4.2, 3, 4.2, 5}, {4.2, 5, 0, 5}, {0, 5, 0, 0}};
  s.path = {{1.0, 0.9}, {8.0, 0.9}, {8.0, 2.1}, {3.1, 2.1}, {3.1, 4.0}, {1.0, 4.0}};
  s.max_turn_rate = 0.6;
  s.settings.outlier_count = 2;
  s.outlier_chance = 0.08;
  return s;
}
}  // namespace

const std::vector<scenario>& known_scenarios() {
  static const std::vector<scenario> all = {pool(), pillars(), lshape()};
  return all;
}

const scenario& find_scenario(const std::string& name) {
  for (const scenario& s : known_scenarios())
    if (s.name == name) return s;
  throw std::invalid_argument("unknown scenario \"" + name + "\"");
}
