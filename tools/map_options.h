// The command-line options of a map read with GDAL (tools/map_file.h), which tavorin-map and
// tavorin-simulate share.
#pragma once

#include <CLI/CLI.hpp>
#include <vector>

#include "tools/map_file.h"

inline void add_map_file_options(CLI::App& app, map_options& o, std::vector<double>& offset) {
  app.add_option("--map-scale", o.scale,
                 "a GIS or CAD map's coordinates are multiplied by this (default 1)")
      ->type_name("S")
      ->check(CLI::PositiveNumber);
  app.add_option("--map-offset", offset, "then added to them: X,Y in map units (default 0,0)")
      ->type_name("X,Y")
      ->delimiter(',')
      ->expected(2);
  app.add_option("--map-layer", o.layers,
                 "read only this layer of the map (repeatable; the DXF drawing's layers, or a "
                 "GeoPackage's)")
      ->type_name("NAME")
      ->allow_extra_args(false);
  app.add_option("--radius-field", o.radius_field,
                 "the attribute whose number makes a point a circle (default radius)")
      ->type_name("NAME");
}

// The offset given as X,Y into the options.
inline void take_map_offset(map_options& o, const std::vector<double>& offset) {
  if (offset.size() == 2) {
    o.offset_x = offset[0];
    o.offset_y = offset[1];
  }
}
