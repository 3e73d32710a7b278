// The raster module loaded as the command line loads it: its panes paint and save what the
// QImage canvas linked in paints, and a module that cannot be loaded is named in the error.
#include "app/raster_module.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/qimage_canvas.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace {
void draw_map_piece(canvas& c) {
  c.set_pen_colour(clBlue);
  c.set_pen_width(2);
  c.ellipse(5, 4, 31, 27);  // a wide pen: Qt's own stroke
  c.move_to(0, 20);
  c.line_to(40, 3);
}

TEST(RasterModule, PanesPaintAndSaveAsTheQImageCanvas) {
  const raster_module module = raster_module::load(TAVORIN_RASTER_MODULE_FILE);
  temp_folder out;
  const std::unique_ptr<raster_pane> loaded = module.make_pane(40, 30);
  draw_map_piece(*loaded);
  loaded->save_bmp(out / "loaded.bmp");
  qimage_canvas linked(40, 30);
  draw_map_piece(linked);
  linked.save_bmp(out / "linked.bmp");
  EXPECT_EQ(read_file(out / "loaded.bmp"), read_file(out / "linked.bmp"));
}

TEST(RasterModule, AModuleThatCannotBeLoadedIsNamed) {
  temp_folder folder;
  const std::filesystem::path not_a_module = folder / "tavorin-raster.so";
  write_file(not_a_module, "not a shared object");
  try {
    raster_module::load(not_a_module);
    FAIL() << "a text file loaded as a module";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(not_a_module.string()), std::string::npos) << e.what();
  }
}
}  // namespace
