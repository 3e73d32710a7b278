// The raster back end without Qt against Qt itself: ellipses with a pen of one pixel or none
// traced as QPainter traces them, every other shape painted as on the QImage canvas, the
// ellipses it cannot paint left out and said so, bitmap files with the bytes of Qt's writer,
// and PNG files that Qt reads back as the same pixels.
#include "app/raster_canvas.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <random>
#include <string>
#include <vector>

#include "app/bmp_file.h"
#include "app/png_file.h"
#include "app/qimage_canvas.h"
#include "support/random_seed.h"
#include "support/temp_folder.h"

namespace {
enum class edge { pen_and_brush, pen_only, brush_only };

// The ellipse of corners (left, top) and (left + w, top + h), right and bottom exclusive,
// drawn by QPainter the way the panes always drew it, next to the same on a raster canvas.
struct ellipse_pair {
  QImage qt;
  raster_canvas own;

  ellipse_pair(int pane_w, int pane_h, int left, int top, int w, int h, edge e)
      : qt(pane_w, pane_h, QImage::Format_RGB32), own(pane_w, pane_h) {
    qt.fill(Qt::white);
    QPainter p(&qt);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (e == edge::brush_only)
      p.setPen(Qt::NoPen);
    else
      p.setPen(QPen(QColor(0, 0, 255), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(e == edge::pen_only ? QBrush(Qt::NoBrush) : QBrush(QColor(255, 0, 0)));
    p.drawEllipse(QRectF(left, top, w - 1, h - 1));
    p.end();

    own.set_pen_colour(clBlue);
    own.set_brush_colour(clRed);
    if (e == edge::brush_only) own.set_pen_style(5);
    if (e == edge::pen_only) own.set_brush_style(1);
    own.ellipse(left, top, left + w, top + h);
  }

  // The first pixel that differs, or "" when none does.
  std::string difference() const {
    for (int y = 0; y < qt.height(); ++y)
      for (int x = 0; x < qt.width(); ++x)
        if (qt.pixel(x, y) != own.pixel(x, y))
          return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
  }
};

TEST(RasterCanvasEllipse, TracedAsQtTracesThemInsideAndAcrossTheEdges) {
  constexpr int largest = 40, pane = largest + 8;
  for (edge e : {edge::pen_and_brush, edge::pen_only, edge::brush_only})
    for (int w = 3; w <= largest; ++w)
      for (int h = 3; h <= largest; ++h) {
        // Inside, then over the top left and the bottom right corners.
        const int places[][2] = {{3, 4}, {-w / 2, -h / 3}, {pane - w / 2, pane - h / 2}};
        for (const auto& [left, top] : places) {
          const ellipse_pair pair(pane, pane, left, top, w, h, e);
          ASSERT_EQ(pair.difference(), "") << "edge " << static_cast<int>(e) << ", " << w << " by "
                                           << h << " at " << left << ", " << top;
        }
      }
}

TEST(RasterCanvasEllipse, LargeOnesTracedAsQtTracesThem) {
  std::mt19937_64 rng = test_rng();
  constexpr int pane_w = 300, pane_h = 200;
  for (int k = 0; k < 300; ++k) {
    const int w = 3 + static_cast<int>(rng() % 4000), h = 3 + static_cast<int>(rng() % 4000);
    const int left = static_cast<int>(rng() % (pane_w + w)) - w;
    const int top = static_cast<int>(rng() % (pane_h + h)) - h;
    const edge e = static_cast<edge>(rng() % 3);
    const ellipse_pair pair(pane_w, pane_h, left, top, w, h, e);
    ASSERT_EQ(pair.difference(), "") << w << " by " << h << " at " << left << ", " << top;
  }
}

// Random drawings of every shape and setting on both canvases: the same pixels, unless an
// ellipse with a wide pen came up, which only the QImage canvas paints.
TEST(RasterCanvas, PaintsWhatTheQImageCanvasPaints) {
  std::mt19937_64 rng = test_rng();
  const colour colours[] = {clBlack, clRed, clBlue, clGreen, clGray, clWhite};
  const auto any = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
  int compared = 0, left_out = 0;
  for (int run = 0; run < 200; ++run) {
    qimage_canvas qt(64, 48);
    raster_canvas own(64, 48);
    const auto both = [&](auto&& draw) {
      draw(static_cast<canvas&>(qt));
      draw(static_cast<canvas&>(own));
    };
    for (int k = 0; k < 40; ++k) {
      const int a = any(-30, 90), b = any(-30, 80), c = any(-30, 90), d = any(-30, 80);
      const colour col = colours[any(0, 5)];
      const int value = any(0, 5);
      switch (any(0, 7)) {
        case 0:
          both([&](canvas& x) { x.set_pen_colour(col); });
          break;
        case 1:
          both([&](canvas& x) { x.set_brush_colour(col); });
          break;
        // Wide pens now and then, so that some drawings hold only thin ellipses.
        case 2:
          both([&](canvas& x) { x.set_pen_width(value < 4 ? 1 : value - 2); });
          break;
        case 3:
          both([&](canvas& x) { x.set_pen_style(value == 5 ? 5 : 0); });
          break;
        case 4:
          both([&](canvas& x) { x.set_brush_style(value % 2); });
          break;
        case 5:
          both([&](canvas& x) { x.rectangle(a, b, c, d); });
          break;
        case 6:
          both([&](canvas& x) {
            x.move_to(a, b);
            x.line_to(c, d);
          });
          break;
        case 7:
          both([&](canvas& x) { x.ellipse(a, b, a + value * 7 - 9, c / 2); });
          break;
      }
    }
    if (own.left_out_ellipses()) {
      ++left_out;
      continue;
    }
    ++compared;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(own.pixel(x, y), qt.image().pixel(x, y))
            << "run " << run << " at " << x << ", " << y;
  }
  EXPECT_GT(compared, 20);
  EXPECT_GT(left_out, 20);
}

TEST(RasterCanvas, LeavesOutOnlyWideEllipsesItCouldNotPaint) {
  struct ellipse_case {
    const char* name;
    int pen_style, pen_width, left, top, right, bottom;
    bool left_out;
  };
  const ellipse_case cases[] = {
      {"a one-pixel pen", 0, 1, 2, 2, 12, 9, false},
      {"a wide pen", 0, 2, 2, 2, 12, 9, true},
      {"a wide pen that is not drawn", 5, 3, 2, 2, 12, 9, false},
      {"two pixels thin, solid", 0, 3, 2, 2, 4, 9, false},
      {"far off the pane", 0, 2, 100, 100, 120, 120, false},
      {"wider than any ellipse traced here", 0, 1, -3000, -3000, 3000, 3000, true},
  };
  for (const ellipse_case& k : cases) {
    SCOPED_TRACE(k.name);
    raster_canvas own(16, 12);
    own.set_pen_style(k.pen_style);
    own.set_pen_width(k.pen_width);
    own.ellipse(k.left, k.top, k.right, k.bottom);
    EXPECT_EQ(own.left_out_ellipses(), k.left_out);
    EXPECT_EQ(
        raster_canvas::paints_ellipse(k.left, k.top, k.right, k.bottom, k.pen_style, k.pen_width) ||
            k.left >= 16,
        !k.left_out);
  }
}

TEST(BmpFile, HoldsTheBytesOfQtsWriter) {
  std::mt19937_64 rng = test_rng();
  // Every padding of the rows, and a pane's size.
  for (const auto& [w, h] : {std::pair{1, 3}, {2, 2}, {3, 5}, {4, 1}, {5, 4}, {745, 49}}) {
    SCOPED_TRACE(std::to_string(w) + " by " + std::to_string(h));
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
    image.setDotsPerMeterX(saved_dots_per_metre);
    image.setDotsPerMeterY(saved_dots_per_metre);
    QBuffer qt_bytes;
    qt_bytes.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&qt_bytes, "BMP"));
    EXPECT_EQ(bmp_bytes(reinterpret_cast<const std::uint32_t*>(image.constBits()), w, h,
                        image.bytesPerLine() / 4, saved_dots_per_metre),
              qt_bytes.data().toStdString());
  }
}
// A picture of a few colours is written with a palette, one of many without; both read back
// as the pixels given, with the bitmap's resolution. A picture drawn on a raster canvas
// reads back as the canvas, and so does its bitmap.
TEST(PngFile, ReadsBackAsThePixelsGiven) {
  std::mt19937_64 rng = test_rng();
  temp_folder folder;
  struct picture_case {
    int width, height, colours;
  };
  for (const picture_case c :
       {picture_case{1, 1, 1}, {7, 3, 5}, {745, 49, 256}, {360, 200, 257}, {64, 64, 1 << 24}}) {
    SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.height) + ", " +
                 std::to_string(c.colours) + " colours");
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < std::min(c.colours, 4096); ++i) palette.push_back(rng() & 0xFFFFFFu);
    // Every colour of the palette at least once, the rest in runs, as a pane holds them.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.width) * c.height);
    for (std::size_t k = 0; k < pixels.size(); ++k)
      pixels[k] = 0xFF000000u | (c.colours > 4096     ? rng() & 0xFFFFFFu
                                 : k < palette.size() ? palette[k]
                                                      : palette[(k / 9) % palette.size()]);
    const std::filesystem::path file = folder.path() / "picture.png";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    write_png(fd, file, pixels.data(), c.width, c.height, c.width, saved_dots_per_metre);
    ::close(fd);
    const QImage back(QString::fromStdString(file.string()));
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back.width(), c.width);
    ASSERT_EQ(back.height(), c.height);
    EXPECT_EQ(back.dotsPerMeterX(), saved_dots_per_metre);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        wrong += back.pixel(x, y) != pixels[static_cast<std::size_t>(y) * c.width + x];
    EXPECT_EQ(wrong, 0);
  }

  raster_canvas pane(360, 200);
  pane.set_brush_colour(clRed);
  pane.rectangle(10, 20, 200, 120);
  pane.set_pen_colour(clBlue);
  pane.ellipse(40, 40, 90, 70);
  pane.move_to(0, 199);
  pane.line_to(359, 0);
  pane.save_png(folder.path() / "Rsivia.png");
  pane.save_bmp(folder.path() / "Rsivia.bmp");
  const QImage png(QString::fromStdString((folder.path() / "Rsivia.png").string()));
  const QImage bmp(QString::fromStdString((folder.path() / "Rsivia.bmp").string()));
  ASSERT_FALSE(png.isNull());
  int wrong = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 360; ++x)
      wrong += (png.pixel(x, y) != pane.pixel(x, y)) + (bmp.pixel(x, y) != pane.pixel(x, y));
  EXPECT_EQ(wrong, 0);
}

TEST(PngFile, AFileThatCannotBeWrittenThrowsWithItsName) {
  temp_folder folder;
  const std::filesystem::path file = folder.path() / "Rx.png";
  const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  const std::uint32_t pixels[4] = {0xFFFFFFFFu, 0xFF000000u, 0xFFFF0000u, 0xFF0000FFu};
  try {
    write_png(fd, file, pixels, 2, 2, 2, saved_dots_per_metre);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Rx.png"), std::string::npos) << e.what();
  }
  ::close(fd);
}
}  // namespace
