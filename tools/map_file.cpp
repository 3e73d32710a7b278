/*
 * Turns a drawing read through GDAL into segments and circles, and picks which file gives a
 * mission its settings and which its map. read_map_file opens the file, walks its layers and hands
 * the wanted features to one map_builder, which sorts out DXF entities first and then takes each
 * geometry apart by kind. The builder gathers the map, the counts of what it left out and the
 * place of the current feature, which fail puts in its message. finish comes last and turns these
 * into the result.
 */
#include "tools/map_file.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {
// The drivers a map may be read with; no other, so that a file GDAL would take as a
// pointer to other data (a virtual dataset, a URL) is not opened.
const char* const map_drivers[] = {"GeoJSON", "GPKG", "ESRI Shapefile", "DXF", nullptr};

// GDAL's messages, kept from the terminal while a map is read; the last one is named in
// the error it leads to.
class quiet_gdal {
 public:
  // GDAL keeps its error handlers on a stack, so the destructor's pop must match this push; a copy
  // would pop once too often, hence the deleted copies.
  quiet_gdal() { CPLPushErrorHandler(CPLQuietErrorHandler); }
  ~quiet_gdal() { CPLPopErrorHandler(); }
  quiet_gdal(const quiet_gdal&) = delete;
  quiet_gdal& operator=(const quiet_gdal&) = delete;
};

// The shortest decimal within tolerance of v.
double shortest_near(double v, double tolerance) {
  // Tries one significant digit, then two, and stops at the first text that reads back close
  // enough: 2.4999999999999996 with tolerance 1e-12 gives 2, too far off, then 2.5. A NaN fails
  // every comparison and comes back as it went in.
  for (int digits = 1; digits <= 17; ++digits) {
    char text[64];
    const auto written =
        std::to_chars(text, text + sizeof text, v, std::chars_format::general, digits);
    double back = 0;
    std::from_chars(text, written.ptr, back);
    if (std::fabs(back - v) <= tolerance) return back;
  }
  return v;
}

struct circle {
  double x, y, r;
};

// The circle whose outline GDAL drew: a closed line of many vertices all at one distance
// from their centre, which is then its centre.
std::optional<circle> circle_of_outline(const OGRGeometry& g, std::size_t least_vertices) {
  if (wkbFlatten(g.getGeometryType()) != wkbLineString) return std::nullopt;
  const OGRLineString& line = *g.toLineString();
  const int n = line.getNumPoints();
  // A closed line repeats its first vertex at the end, so n points are n - 1 vertices: with
  // least_vertices 64, at least 65 points are needed. The loops below leave out that last point,
  // which would pull the mean towards the first vertex.
  if (n < static_cast<int>(least_vertices) + 1 || !line.get_IsClosed()) return std::nullopt;
  double cx = 0, cy = 0;
  for (int i = 0; i + 1 < n; ++i) {
    cx += line.getX(i);
    cy += line.getY(i);
  }
  cx /= n - 1;
  cy /= n - 1;
  double r = 0;
  for (int i = 0; i + 1 < n; ++i) r += std::hypot(line.getX(i) - cx, line.getY(i) - cy);
  r /= n - 1;
  // Both limits are relative to this size, as rounding errors grow with the coordinates too. A
  // circle of radius 1 about (1000, 1000) has size 2001: its vertices may stray by about 2e-6, and
  // its numbers are shortened within about 2e-9.
  const double size = std::fabs(cx) + std::fabs(cy) + r;
  for (int i = 0; i + 1 < n; ++i)
    if (std::fabs(std::hypot(line.getX(i) - cx, line.getY(i) - cy) - r) > 1e-9 * size)
      return std::nullopt;
  const double tolerance = 1e-12 * size;
  return circle{shortest_near(cx, tolerance), shortest_near(cy, tolerance),
                shortest_near(r, tolerance)};
}

// What one file gives, feature by feature.
class map_builder {
 public:
  // Keeps a reference to the options, which must outlive the builder; the path is copied.
  map_builder(const fs::path& file, const map_options& o) : file_(file), o_(o) {}

  // Setting where_ first lets a failure further down name this feature. A DXF entity is tested for
  // paper space, then circle, then point or text; what remains goes to add_geometry like a feature
  // of the other formats.
  void add_feature(const OGRFeature& feature, const std::string& where, bool dxf) {
    where_ = where;
    const OGRGeometry* g = feature.GetGeometryRef();
    if (g == nullptr) return leave_out("feature without a geometry", "features without a geometry");
    if (dxf) {
      const int paper = feature.GetFieldIndex("PaperSpace");
      if (paper >= 0 && feature.IsFieldSetAndNotNull(paper) && feature.GetFieldAsInteger(paper))
        return leave_out("entity in paper space", "entities in paper space");
      // A DXF arc carries the AcDbCircle marker as well as AcDbArc, so the second test keeps arcs
      // from being taken for whole circles.
      const int classes = feature.GetFieldIndex("SubClasses");
      const std::string subclasses = classes >= 0 ? feature.GetFieldAsString(classes) : "";
      const bool is_circle = subclasses.find("AcDbCircle") != std::string::npos &&
                             subclasses.find("AcDbArc") == std::string::npos;
      // Without subclass markers (DXF R12) a circle is known by its outline alone.
      if (is_circle || subclasses.empty())
        if (const std::optional<circle> c = circle_of_outline(*g, is_circle ? 3 : 64))
          return add_circle(c->x, c->y, c->r);
      // add_point fails on a point without a numeric radius attribute, so without this step a
      // single label could stop the whole drawing from being read.
      const OGRwkbGeometryType type = wkbFlatten(g->getGeometryType());
      if (type == wkbPoint || type == wkbMultiPoint)
        return leave_out("point or text", "points and texts");
    }
    add_geometry(*g, feature);
  }

  map_reading finish(int features) {
    if (map_.segment_count() == 0 && map_.circle_count() == 0)
      throw std::runtime_error(file_.string() + ": holds no lines, polygons or circles" +
                               left_out_text());
    map_reading reading;
    reading.map = map_;
    reading.summary = std::to_string(map_.segment_count()) +
                      (map_.segment_count() == 1 ? " segment and " : " segments and ") +
                      std::to_string(map_.circle_count()) +
                      (map_.circle_count() == 1 ? " circle" : " circles") + " from " +
                      std::to_string(features) + (features == 1 ? " feature" : " features") +
                      left_out_text();
    return reading;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(file_.string() + ": " + where_ + ": " + what);
  }
  // The singular and plural texts together are the key, so equal reasons add up: two calls for
  // paper space read "; left out: 2 entities in paper space".
  void leave_out(const std::string& one, const std::string& many) { ++left_out_[{one, many}]; }
  std::string left_out_text() const {
    std::string text;
    for (const auto& [why, count] : left_out_)
      text += (text.empty() ? "; left out: " : ", ") + std::to_string(count) + " " +
              (count == 1 ? why.first : why.second);
    return text;
  }

  double x(double v) const { return o_.scale * v + o_.offset_x; }
  double y(double v) const { return o_.scale * v + o_.offset_y; }

  void add_circle(double cx, double cy, double r) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !(r > 0))
      fail("a circle needs a finite centre and a radius above 0");
    map_.add_circle(x(cx), y(cy), o_.scale * r);
  }

  void add_point(const OGRPoint& p, const OGRFeature& feature) {
    const int field = feature.GetFieldIndex(o_.radius_field.c_str());
    const OGRFieldType type = field >= 0 ? feature.GetFieldDefnRef(field)->GetType() : OFTString;
    // The attribute must be of a numeric type: a text field holding "5" is refused, not converted.
    // A missing field fails on the first test, before its index is used.
    if (field < 0 || !feature.IsFieldSetAndNotNull(field) ||
        (type != OFTReal && type != OFTInteger && type != OFTInteger64))
      fail("a point is a circle only with a number in its \"" + o_.radius_field +
           "\" attribute (--radius-field names another)");
    add_circle(p.getX(), p.getY(), feature.GetFieldAsDouble(field));
  }

  // The segments between the vertices of a line, forward or backward.
  void add_line(const OGRSimpleCurve& line, bool backward) {
    const int n = line.getNumPoints();
    for (int k = 0; k + 1 < n; ++k) {
      // Backward over four points gives the pairs 3-2, 2-1 and 1-0: the same edges with their ends
      // swapped. Fewer than two points give no segment.
      const int i = backward ? n - 1 - k : k, j = backward ? i - 1 : i + 1;
      const double x1 = line.getX(i), y1 = line.getY(i), x2 = line.getX(j), y2 = line.getY(j);
      if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        fail("a coordinate is not a finite number");
      if (x1 == x2 && y1 == y2) continue;  // a vertex given twice
      map_.add_segment(x(x1), y(y1), x(x2), y(y2));
    }
  }

  void add_polygon(const OGRPolygon& polygon) {
    // k = 0 is the outer ring and k from 1 on is interior ring k - 1, so the loop runs up to the
    // number of holes inclusive. An empty polygon has no outer ring, hence the null test.
    for (int k = 0; k <= polygon.getNumInteriorRings(); ++k) {
      const OGRLinearRing* ring =
          k == 0 ? polygon.getExteriorRing() : polygon.getInteriorRing(k - 1);
      if (ring == nullptr) continue;
      // Outer rings counter-clockwise, holes clockwise: the polygon's inside on the left.
      add_line(*ring, k == 0 ? ring->isClockwise() != 0 : ring->isClockwise() == 0);
    }
  }

  // Calls itself for the parts of a collection, however deeply nested, passing the same feature,
  // so all points of a multipoint take one radius. wkbFlatten drops the z and m variants of a
  // kind, so one case serves them all.
  void add_geometry(const OGRGeometry& g, const OGRFeature& feature) {
    switch (wkbFlatten(g.getGeometryType())) {
      case wkbPoint:
        return add_point(*g.toPoint(), feature);
      case wkbLineString:
      case wkbLinearRing:
        return add_line(*g.toLineString(), false);
      case wkbPolygon:
      case wkbTriangle:
        return add_polygon(*g.toPolygon());
      case wkbMultiPoint:
      case wkbMultiLineString:
      case wkbMultiPolygon:
      case wkbGeometryCollection:
        for (const OGRGeometry* part : *g.toGeometryCollection()) add_geometry(*part, feature);
        return;
      case wkbCircularString:
      case wkbCompoundCurve:
      case wkbCurvePolygon:
      case wkbMultiCurve:
      case wkbMultiSurface: {
        // getLinearGeometry returns a new geometry that the caller owns, made of straight pieces
        // that the cases above handle.
        const std::unique_ptr<OGRGeometry> linear(g.getLinearGeometry());
        if (linear) return add_geometry(*linear, feature);
        fail("a curve GDAL could not cut into segments");
      }
      default:
        fail(std::string("a geometry of kind ") + OGRGeometryTypeToName(g.getGeometryType()) +
             ", which has no lines, polygons or circles");
    }
  }

  fs::path file_;
  const map_options& o_;
  observer_map map_;
  std::string where_;
  std::map<std::pair<std::string, std::string>, int> left_out_;
};

GDALDatasetUniquePtr open_map(const fs::path& file) {
  struct stat there {};
  if (::stat(file.c_str(), &there) != 0 || !S_ISREG(there.st_mode))
    throw std::runtime_error(file.string() + ": is not a file that can be read");
  static const bool registered = [] {
    GDALAllRegister();
    return true;
  }();
  (void)registered;
  // An absolute path of a real file: never a URL or one of GDAL's virtual file systems.
  const std::string absolute = fs::absolute(file).lexically_normal().string();
  // GDAL takes paths beginning with /vsi for its own file systems, so a real file at such a path,
  // say /vsimaps/a.dxf, is refused as well.
  if (absolute.rfind("/vsi", 0) == 0)
    throw std::runtime_error(file.string() + ": is not a file that can be read");
  // Clears any earlier message, which could otherwise be quoted below as the reason for this
  // failure.
  CPLErrorReset();
  GDALDatasetUniquePtr ds(GDALDataset::Open(absolute.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY,
                                            map_drivers, nullptr, nullptr));
  if (!ds) {
    const std::string said = CPLGetLastErrorMsg();
    throw std::runtime_error(file.string() +
                             ": GDAL reads it as no GeoJSON, GeoPackage, Shapefile or DXF map" +
                             (said.empty() ? "" : " (" + said + ")"));
  }
  return ds;
}

std::string names_text(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text.empty() ? "none" : text;
}
}  // namespace

// Goes by the name alone and by exact case: MAP.TXT is left to GDAL.
bool is_observer_text(const fs::path& file) { return file.extension() == ".txt"; }

map_reading read_map_file(const fs::path& file, const map_options& options) {
  if (!(options.scale > 0) || !std::isfinite(options.scale) || !std::isfinite(options.offset_x) ||
      !std::isfinite(options.offset_y))
    throw std::invalid_argument(
        "the map's scale must be a finite number above 0, its offset finite");
  // Declared before ds and so destroyed after it, which keeps GDAL quiet while the dataset closes
  // too.
  const quiet_gdal quiet;
  const GDALDatasetUniquePtr ds = open_map(file);
  const bool dxf = std::string(ds->GetDriver()->GetDescription()) == "DXF";
  const std::set<std::string> wanted(options.layers.begin(), options.layers.end());
  std::set<std::string> layers_seen;
  map_builder builder(file, options);
  int features = 0;
  for (OGRLayer* layer : ds->GetLayers()) {
    const std::string layer_name = layer->GetName();
    // In a DXF drawing the names to match are in each entity's Layer field, so both the record and
    // the filter wait until the entity is read.
    if (!dxf) layers_seen.insert(layer_name);
    if (!dxf && !wanted.empty() && !wanted.count(layer_name)) continue;
    int number = 0;
    for (const OGRFeatureUniquePtr& feature : *layer) {
      // Counts the features a filter skips too, so the number in an error is the position in the
      // layer; features counts only those handed on.
      ++number;
      std::string where = "feature " + std::to_string(number) + " of layer " + layer_name;
      if (dxf) {
        const int field = feature->GetFieldIndex("Layer");
        const std::string cad_layer = field >= 0 ? feature->GetFieldAsString(field) : "";
        layers_seen.insert(cad_layer);
        if (!wanted.empty() && !wanted.count(cad_layer)) continue;
        where = "entity " + std::to_string(number) + " (layer " + cad_layer + ")";
      }
      ++features;
      builder.add_feature(*feature, where, dxf);
    }
  }
  // Checked before finish, so a misspelt layer is reported by name and not as an empty map. A DXF
  // layer that holds no entity counts as missing.
  for (const std::string& name : wanted)
    if (!layers_seen.count(name))
      throw std::runtime_error(file.string() + ": has no layer \"" + name + "\"; its layers are " +
                               names_text(layers_seen));
  return builder.finish(features);
}

mission_sources read_mission_sources(const fs::path& observer, const fs::path& map,
                                     const map_options& options, const observer_file& base) {
  mission_sources sources;
  sources.file = base;
  if (!observer.empty()) {
    sources.file = read_observer_file(observer);
    sources.settings_read = true;
  }
  if (map.empty()) return sources;
  if (is_observer_text(map)) {
    const observer_file read = read_observer_file(map);
    // Settings from observer win; those of map only fill the gap. The map itself is replaced
    // either way.
    if (!sources.settings_read) sources.file.settings = read.settings;
    sources.settings_read = true;
    sources.file.map = read.map;
    return sources;
  }
  const map_reading reading = read_map_file(map, options);
  sources.file.map = reading.map;
  sources.map_summary = reading.summary;
  return sources;
}
