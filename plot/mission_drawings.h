// The pictures of the mission: the map, the vehicle with one beam, a plain ray, and the
// marks of the time-series panes, placed at the elapsed mission time.
#pragma once

#include "interval/interval.h"
#include "observer/observer_map.h"
#include "plot/repere.h"

// Circles first (filled white), then segments over them; refreshes the pane.
void draw_map(Repere& frame, const observer_map& map);
// The beam from (x, y), then the body (half-length 0.2 along the heading) and its red nose.
void draw_vehicle(Repere& frame, double x, double y, double heading, double beam_angle,
                  double length, colour c, int width);
void draw_ray(Repere& frame, double x, double y, double direction, double length, colour c,
              int width);
void draw_time_dot(Repere& frame, double elapsed_time, double value, colour c, double radius);
void draw_time_box(Repere& frame, double elapsed_time, double value, colour c);
// A vertical bar from I.inf to I.sup; the emptiness flag is not looked at.
void draw_time_interval(Repere& frame, double elapsed_time, const interval& I, colour c);
