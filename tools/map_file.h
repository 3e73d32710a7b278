// Maps drawn in GIS and CAD programs, read with GDAL/OGR: GeoJSON, GeoPackage, Shapefile and
// DXF. Lines and the rings of polygons become segments, one between each two vertices that
// follow each other; a polygon's outer ring is taken counter-clockwise and its holes
// clockwise, so that every ring is seen from the polygon's inside (where the vehicle
// sails), while a line keeps the direction it was drawn in. Points with a radius attribute
// and DXF circles become circles. Curves are cut into segments as GDAL cuts them; z is
// left out. Coordinates are taken in the file's own units, then scaled and offset:
// x' = scale x + offset_x, y' = scale y + offset_y, r' = scale r.
//
// A DXF circle comes from GDAL as the outline it draws of it; its centre and radius are
// taken back from that outline, each as the shortest decimal within a millionth of a
// millionth of the circle's size, which gives back the numbers of the file whenever they
// have no more than eleven significant digits.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "observer/observer_file.h"
#include "observer/observer_map.h"

struct map_options {
  double scale = 1;  // above 0
  double offset_x = 0, offset_y = 0;
  // The layers to read, by name: of a GeoPackage or any file with layers, or the layers of
  // a DXF drawing (its Layer field); empty for all.
  std::vector<std::string> layers;
  std::string radius_field = "radius";  // the attribute that makes a point a circle
};

struct map_reading {
  observer_map map;
  // "6 segments and 1 circle from 4 features", then what was left out and why.
  std::string summary;
};

// Whether the file is an observer.txt (its name ends in .txt) rather than a map for GDAL.
bool is_observer_text(const std::filesystem::path& file);

// Reads a GIS or CAD map. Throws std::runtime_error naming the file (and the feature at
// fault by its layer and number): a file that is not a regular file GDAL reads as one of
// the four formats, a point without a number in its radius attribute, a geometry that has
// no lines (a surface of faces), a coordinate that is not finite, a layer asked for that
// the file lacks, a map with nothing in it.
map_reading read_map_file(const std::filesystem::path& file, const map_options& options);

// The settings and the map of a mission from the files given: the settings of observer (an
// observer.txt), else of map when that is an observer.txt, else base's; the map of map (an
// observer.txt or a GIS or CAD file), else of observer, else base's. settings_read tells
// whether any file gave the settings. Throws input_error or std::runtime_error naming the
// file at fault.
struct mission_sources {
  observer_file file;
  bool settings_read = false;
  std::string map_summary;  // empty unless a GIS or CAD map was read
};
mission_sources read_mission_sources(const std::filesystem::path& observer,
                                     const std::filesystem::path& map, const map_options& options,
                                     const observer_file& base);
