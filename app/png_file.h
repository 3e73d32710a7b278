// PNG copies of the panes, written with libpng: 8 bits a channel, no alpha, the pixels of the
// bitmap. A picture of at most 256 colours, as the panes are, is written with a palette of
// them, one byte a pixel; the resolution is recorded as in the bitmap.
#pragma once

#include <cstdint>
#include <filesystem>

// Writes the picture of width by height pixels whose row y starts at pixels + y * stride (a
// pixel 0xAARRGGBB, its alpha left out) to fd, an empty file open for writing; throws
// std::runtime_error naming the file, name, when it cannot be written. The file stays open.
void write_png(int fd, const std::filesystem::path& name, const std::uint32_t* pixels, int width,
               int height, long long stride, int dots_per_metre);
