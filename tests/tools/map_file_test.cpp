/*
 * Reads GeoJSON and DXF drawings and checks the circles and segments made of them, or the message
 * with which they are refused. The drawings are stored examples or texts put together by the
 * helpers, which wrap geometries in features and features or entities in a whole file. The
 * importer takes a path, so those texts first go to a temporary folder. Results are compared as
 * plain numbers or as the text in which an observer file holds a map.
 */
#include "tools/map_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "observer/observer_file.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {
const fs::path examples = fs::path(TAVORIN_SOURCE_DIR) / "examples";

// The map as the lines observer.txt holds it, to compare two maps number for number.
std::string map_text(const observer_map& map) {
  // What stands before the circles heading is cut off, so the default settings passed here play no
  // part in a comparison.
  const std::string text = observer_file_text(observer_settings{}, map);
  return text.substr(text.find("% circles"));
}

// A GeoJSON file of the given features.
std::string geojson(const std::string& features) {
  return R"({"type": "FeatureCollection", "features": [)" + features + "]}";
}
std::string feature(const std::string& geometry, const std::string& properties = "{}") {
  return R"({"type": "Feature", "properties": )" + properties + R"(, "geometry": )" + geometry +
         "}";
}

// A DXF file of the given entities, as group code and value lines.
std::string dxf(const std::string& entities) {
  // Codes and values alternate, one to a line, so the entities must be whole pairs and end in a
  // line end; otherwise the values after them would be read as codes.
  return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}
std::string dxf_circle(const char* layer, double x, double y, double r, bool markers) {
  // Code 8 is the layer, 10, 20 and 30 are the centre and 40 the radius. std::to_string writes six
  // decimals, so a value with more would reach the file rounded.
  const std::string m = markers ? "100\nAcDbEntity\n" : "";
  return "0\nCIRCLE\n" + m + "8\n" + layer + "\n" + (markers ? "100\nAcDbCircle\n" : "") + "10\n" +
         std::to_string(x) + "\n20\n" + std::to_string(y) + "\n30\n0\n40\n" + std::to_string(r) +
         "\n";
}

observer_map read_map(const std::string& name, const std::string& text,
                      const map_options& options = {}) {
  // The folder lasts until the map has been read and is removed on return.
  temp_folder folder;
  write_file(folder / name, text);
  return read_map_file(folder / name, options).map;
}

TEST(MapFile, TheRoomDrawnInGeoJsonAndInDxfIsTheRoomsMap) {
  // The texts are compared whole, so both drawings must give the walls in the same order and
  // direction as the room's own map file.
  const std::string room = map_text(read_observer_file(examples / "room" / "map.txt").map);
  for (const char* drawn : {"room.geojson", "room.dxf"}) {
    SCOPED_TRACE(drawn);
    const map_reading r = read_map_file(examples / "import" / drawn, {});
    EXPECT_EQ(map_text(r.map), room);
    EXPECT_NE(r.summary.find("6 segments and 1 circle"), std::string::npos) << r.summary;
  }
  // The DXF drawing's text is left out, and its layers can be chosen.
  map_options pillars;
  // Naming a layer leaves out the others: the six segments go and the one circle stays. With no
  // layer named, as above, both are read.
  pillars.layers = {"pillars"};
  EXPECT_NE(read_map_file(examples / "import" / "room.dxf", {}).summary.find("1 point or text"),
            std::string::npos);
  EXPECT_EQ(map_text(read_map_file(examples / "import" / "room.dxf", pillars).map),
            "% circles: count, then cx cy r\n1\n7.3 3.2 0.35\n% segments (counter-clockwise): "
            "count, then x1 y1 x2 y2\n0\n");
}

TEST(MapFile, RingsAreSeenFromThePolygonsInsideAndLinesKeepTheirDirection) {
  // Outer ring drawn clockwise, hole drawn counter-clockwise: both are turned.
  const observer_map m =
      read_map("m.geojson", geojson(feature(R"({"type": "Polygon", "coordinates": [
                  [[0, 0], [0, 4], [4, 4], [4, 0], [0, 0]],
                  [[1, 1], [2, 1], [2, 2], [1, 1]]]})") +
                                    "," + feature(R"({"type": "MultiLineString", "coordinates": [
                  [[9, 9], [8, 9], [8, 9], [8, 8]]]})")));
  // Each polygon segment has the inside on its left, which is why a hole runs the other way round.
  // A turned ring is walked backwards from its closing point, so the outer one begins with (0, 0)
  // to (4, 0).
  const std::vector<std::vector<double>> expected = {
      {0, 0, 4, 0}, {4, 0, 4, 4}, {4, 4, 0, 4}, {0, 4, 0, 0},  // counter-clockwise
      {1, 1, 2, 2}, {2, 2, 2, 1}, {2, 1, 1, 1},                // clockwise
      {9, 9, 8, 9}, {8, 9, 8, 8},                              // as drawn, less the repeat
  };
  // A mismatch must stop the test here, since the loop runs to the map's count and would index
  // past expected. The count is 4 + 3 + 2 = 9.
  ASSERT_EQ(m.segment_count(), static_cast<int>(expected.size()));
  for (int j = 0; j < m.segment_count(); ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(
        (std::vector<double>{m.segment_x1[j], m.segment_y1[j], m.segment_x2[j], m.segment_y2[j]}),
        expected[j]);
  }
}

TEST(MapFile, CirclesComeFromPointsWithARadiusAndFromDxfCirclesScaledAndOffset) {
  map_options o;
  o.scale = 2;
  o.offset_x = -1;
  o.offset_y = 10;
  o.radius_field = "r";
  // One feature gives a circle for each of its points, both with the feature's radius.
  const observer_map points =
      read_map("p.geojson",
               geojson(feature(R"({"type": "MultiPoint", "coordinates": [[1, 2], [3, 4]]})",
                               R"({"r": 0.5})")),
               o);
  ASSERT_EQ(points.circle_count(), 2);
  // The scale comes first, then the offset: x is 3 * 2 - 1 = 5 and y is 4 * 2 + 10 = 18. The
  // radius is scaled but not offset, 0.5 * 2 = 1.
  EXPECT_EQ(points.circle_x[1], 5);
  EXPECT_EQ(points.circle_y[1], 18);
  EXPECT_EQ(points.circle_radius[1], 1);

  // A circle with subclass markers, and one of an R12 drawing without them; an arc is no
  // circle but the segments of its outline.
  const std::string arc = "0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n50\n0\n51\n90\n";
  const observer_map drawn =
      read_map("d.dxf", dxf(dxf_circle("a", 6.5, -2.25, 0.6, true) +
                            dxf_circle("b", 123.456789, 0.001, 17.5, false) + arc));
  ASSERT_EQ(drawn.circle_count(), 2);
  const std::string text = map_text(drawn);
  EXPECT_EQ(text.substr(0, text.find("% segments")),
            "% circles: count, then cx cy r\n2\n6.5 -2.25 0.6\n123.456789 0.001 17.5\n");
  // The quarter circle becomes a chain of short segments. Their number depends on how finely it is
  // cut, so the test sets only a lower bound.
  EXPECT_GT(drawn.segment_count(), 10);
}

TEST(MapFile, BadMapsAreRefusedNamingTheFileAndTheFeature) {
  temp_folder folder;
  write_file(folder / "bare.geojson",
             geojson(feature(R"({"type": "Point", "coordinates": [1, 2]})")));
  write_file(folder / "word.geojson", geojson(feature(R"({"type": "Point", "coordinates": [1, 2]})",
                                                      R"({"radius": "big"})")));
  write_file(folder / "zero.geojson",
             geojson(feature(R"({"type": "Point", "coordinates": [1, 2]})", R"({"radius": 0})")));
  write_file(folder / "empty.geojson", geojson(""));
  write_file(folder / "notes.txt.json", "walls: four");
  // A folder named like a drawing must get the same message as missing.dxf, which is not written
  // here.
  fs::create_directories(folder / "folder.dxf");
  // With no radius field chosen, the attribute looked for is radius. The first message also shows
  // that the layer of a GeoJSON file goes by the file's name without its ending, and that features
  // count from 1.
  const struct {
    const char* file;
    const char* says;
  } cases[] = {
      {"bare.geojson",
       "bare.geojson: feature 1 of layer bare: a point is a circle only with a "
       "number in its \"radius\" attribute"},
      {"word.geojson", "a point is a circle only with a number"},
      {"zero.geojson", "a radius above 0"},
      {"empty.geojson", "empty.geojson: holds no lines, polygons or circles"},
      {"notes.txt.json", "notes.txt.json: GDAL reads it as no GeoJSON, GeoPackage"},
      {"folder.dxf", "folder.dxf: is not a file that can be read"},
      {"missing.dxf", "missing.dxf: is not a file that can be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    try {
      read_map_file(folder / c.file, {});
      ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
      // Looking for a part of the message leaves room for a path before the file's name, which
      // differs from run to run.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  map_options walls;
  walls.layers = {"walls"};
  // Asking this drawing for a layer called walls must throw, not hand back an empty map.
  EXPECT_THROW(read_map_file(examples / "import" / "room.geojson", walls), std::runtime_error);
}
}  // namespace
