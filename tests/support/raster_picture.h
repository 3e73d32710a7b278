// Small pictures of a raster pane for tests: each pixel as one character, so expected
// drawings can be written as text and failures show what was painted.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "plot/colours.h"

inline char pixel_letter(QRgb p) {
  struct named {
    colour c;
    char letter;
  };
  static const named names[] = {{clWhite, '.'}, {clBlack, 'K'}, {clRed, 'R'},    {clBlue, 'B'},
                                {clGreen, 'G'}, {clGray, 'g'},  {clPurple, 'P'}, {clFuchsia, 'F'}};
  for (const named& n : names)
    if (qRed(p) == red_of(n.c) && qGreen(p) == green_of(n.c) && qBlue(p) == blue_of(n.c))
      return n.letter;
  return '?';
}

// Rows top to bottom of the part [left, left + width) by [top, top + height).
inline std::vector<std::string> picture(const QImage& image, int left = 0, int top = 0,
                                        int width = -1, int height = -1) {
  if (width < 0) width = image.width() - left;
  if (height < 0) height = image.height() - top;
  std::vector<std::string> rows;
  for (int y = top; y < top + height; ++y) {
    std::string row;
    for (int x = left; x < left + width; ++x) row += pixel_letter(image.pixel(x, y));
    rows.push_back(row);
  }
  return rows;
}

inline int count_pixels(const QImage& image, colour c) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      n += image.pixel(x, y) == qRgb(red_of(c), green_of(c), blue_of(c));
  return n;
}

inline bool is_colour(const QImage& image, int x, int y, colour c) {
  return image.pixel(x, y) == qRgb(red_of(c), green_of(c), blue_of(c));
}
