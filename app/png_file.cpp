/*
 * Turns a block of 32-bit pixels into a complete PNG in memory, then hands the bytes to the file
 * descriptor. The pixels are first scanned for a palette; an empty one tells both the encoder and
 * its caller to use three bytes a pixel instead. The libpng callbacks share one png_output, which
 * collects the bytes and the reason for a failure. A failure of the encoding or of the writing
 * reaches the caller as an exception naming the file.
 */
#include "app/png_file.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/write_all.h"

namespace {
// The colours of a picture in order of first use, and each pixel's index among them; empty
// when it holds more than a palette can.
struct paletted {
  std::vector<png_color> colours;
  std::vector<png_byte> indices;
};

paletted palette_of(const std::uint32_t* pixels, int width, int height, long long stride) {
  paletted p;
  p.indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::array<std::uint32_t, 256> rgb{};
  std::uint32_t last = 0;
  int last_index = -1;
  png_byte* out = p.indices.data();
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels + y * stride;
    for (int x = 0; x < width; ++x) {
      // Without its alpha, a colour takes one entry however its top byte differs.
      const std::uint32_t c = row[x] & 0xFFFFFF;
      // The table is searched only where the colour changes along the scan. The -1 forces a search
      // for the first pixel: a black one, 0, would otherwise equal last before it had an entry.
      if (last_index < 0 || c != last) {
        const int count = static_cast<int>(p.colours.size());
        last_index = 0;
        while (last_index < count && rgb[last_index] != c) ++last_index;
        if (last_index == count) {
          // An index is one byte, 0 to 255, so a 257th colour gives up the palette for the whole
          // picture.
          if (count == 256) return {};
          rgb[count] = c;
          p.colours.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                               static_cast<png_byte>(c)});
        }
        last = c;
      }
      *out++ = static_cast<png_byte>(last_index);
    }
  }
  return p;
}

// What the callbacks of libpng reach: the bytes written so far, and the message of a failure.
struct png_output {
  std::string bytes;
  std::string failure;
};

void append(png_structp png, png_bytep data, png_size_t size) {
  static_cast<png_output*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<char*>(data), size);
}
void no_flush(png_structp) {}
// libpng does not allow an error handler to return, so the message is copied first and control
// then jumps to the setjmp in encode.
[[noreturn]] void fail(png_structp png, png_const_charp message) {
  static_cast<png_output*>(png_get_error_ptr(png))->failure = message;
  png_longjmp(png, 1);
}
void no_warning(png_structp, png_const_charp) {}

// The file's bytes into out; false, with out.failure set, when libpng gives up. Nothing here
// needs destroying when libpng jumps back to the setjmp.
bool encode(png_output& out, const paletted& p, const std::uint32_t* pixels, int width, int height,
            long long stride, int dots_per_metre, std::vector<png_byte>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, fail, no_warning);
  if (png == nullptr) {
    out.failure = "libpng could not start";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // Still empty when info could not be made, since fail has then not supplied a message.
    if (out.failure.empty()) out.failure = "libpng could not start";
    return false;
  }
  png_set_write_fn(png, &out, append, no_flush);
  // The panes are large plain areas and a few lines: the fastest compression already makes
  // them small.
  png_set_compression_level(png, 1);
  const bool with_palette = !p.colours.empty();
  // Palette indices are labels, so differences between neighbours mean little; the RGB bytes are
  // stored as differences from the pixel to the left, which are zero across plain areas.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, with_palette ? PNG_FILTER_NONE : PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               with_palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (with_palette) png_set_PLTE(png, info, p.colours.data(), static_cast<int>(p.colours.size()));
  png_set_pHYs(png, info, static_cast<png_uint_32>(dots_per_metre),
               static_cast<png_uint_32>(dots_per_metre), PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    if (with_palette) {
      // The indices are packed without a stride, so row y starts at y * width.
      png_write_row(png, p.indices.data() + static_cast<std::size_t>(y) * width);
      continue;
    }
    const std::uint32_t* source = pixels + y * stride;
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<png_byte>(source[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(source[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(source[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
}  // namespace

void write_png(int fd, const std::filesystem::path& name, const std::uint32_t* pixels, int width,
               int height, long long stride, int dots_per_metre) {
  const paletted p = palette_of(pixels, width, height, stride);
  // Made here because a jump out of libpng would skip the destructor of a vector local to encode;
  // it stays empty when the palette is used.
  std::vector<png_byte> row(p.colours.empty() ? 3 * static_cast<std::size_t>(width) : 0);
  png_output out;
  if (!encode(out, p, pixels, width, height, stride, dots_per_metre, row))
    throw std::runtime_error(name.string() + ": cannot be written (" + out.failure + ")");
  // Reached only with the whole picture encoded, so a libpng failure writes nothing to fd.
  if (const int error = write_all(fd, out.bytes.data(), out.bytes.size()); error != 0)
    throw std::runtime_error(name.string() + ": cannot be written (" + std::strerror(error) + ")");
}
