// The map as a constraint and as a simulated sensor. The contractors narrow their
// interval arguments in place with one forward-backward pass; a point that cannot lie
// on the map leaves its intervals empty. For the contractors a segment is an undirected
// set of points and a circle is the curve, not the disk. For the ray distances a segment
// is seen only from its left side, so a room listed counter-clockwise is seen from inside.
#pragma once

#include "interval/interval.h"
#include "observer/observer_map.h"

TAVORIN_ROUNDING_BEGIN
// The end (x + d cos phi, y + d sin phi) of a beam lies on the map.
void contract_range(interval& d, interval& x, interval& y, interval& phi, const observer_map& map);
// (px, py) lies on a segment or a circle: the hull of the two families' contractions.
void contract_to_map(interval& px, interval& py, const observer_map& map);
void contract_to_segments(interval& px, interval& py, const observer_map& map);
void contract_to_circles(interval& px, interval& py, const observer_map& map);
void contract_on_segment(interval& x, interval& y, double x1, double y1, double x2, double y2);
void contract_on_circle(interval& x, interval& y, double cx, double cy, double r);
// (x, y) lies in the closed disk.
void contract_in_disk(interval& x, interval& y, double cx, double cy, double r);

// Distance along the ray from (px, py) in direction theta, or +infinity.
double ray_to_segment(double px, double py, double theta, double x1, double y1, double x2,
                      double y2);
double ray_to_circle(double px, double py, double theta, double cx, double cy, double r);
// The nearest map element along the ray, or +infinity when it meets nothing.
double expected_range(double px, double py, double theta, const observer_map& map);
TAVORIN_ROUNDING_END
