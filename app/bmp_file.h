// Bitmap files as the panes have always been saved: a 54-byte header (file header and the
// 40-byte info header, no colour table), 24 bits a pixel in blue, green, red order, rows
// bottom up, each padded with zero bytes to a multiple of four, and the resolution given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The file's bytes for a picture of width by height pixels whose row y starts at
// pixels + y * stride; a pixel is 0xAARRGGBB, its alpha left out.
std::string bmp_bytes(const std::uint32_t* pixels, int width, int height, long long stride,
                      int dots_per_metre);

// Writes them to fd, an empty file open for writing; throws std::runtime_error naming the
// file, name, when it cannot be written. The file stays open.
void write_bmp(int fd, const std::filesystem::path& name, const std::uint32_t* pixels, int width,
               int height, long long stride, int dots_per_metre);
