/*
 * Encodes a picture as a bitmap, into a string or onto a file descriptor. Both entry points run
 * the same encode loop, which gathers the header and then the rows in one buffer and hands that to
 * a sink whenever the next row would not fit. Only the sink differs: one appends to the string,
 * the other writes and keeps the first error, thrown once the loop is over.
 */
#include "app/bmp_file.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "files/write_all.h"

namespace {
constexpr std::size_t header_size = 14 + 40;

// Low byte first, whatever the machine's byte order; out is a reference, so successive calls fill
// consecutive fields.
void put16(char*& out, unsigned v) {
  *out++ = static_cast<char>(v & 0xFF);
  *out++ = static_cast<char>((v >> 8) & 0xFF);
}
void put32(char*& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Rounds up to a multiple of four: width 5 gives 15 + 3 = 18, then 18 / 4 * 4 = 16.
std::size_t row_bytes(int width) { return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4; }

void put_header(char* out, int width, int height, int dots_per_metre) {
  const std::size_t image_bytes = row_bytes(width) * static_cast<std::size_t>(height);
  *out++ = 'B';
  *out++ = 'M';
  put32(out, static_cast<std::uint32_t>(header_size + image_bytes));
  put32(out, 0);  // reserved
  put32(out, header_size);
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(width));
  // A positive height marks the rows as bottom up, the order in which encode emits them.
  put32(out, static_cast<std::uint32_t>(height));
  put16(out, 1);   // planes
  put16(out, 24);  // bits a pixel
  put32(out, 0);   // no compression
  put32(out, static_cast<std::uint32_t>(image_bytes));
  put32(out, static_cast<std::uint32_t>(dots_per_metre));
  put32(out, static_cast<std::uint32_t>(dots_per_metre));
  put32(out, 0);  // colours used
  put32(out, 0);  // colours important
}

// One row, bottom-up position aside, with its padding.
void put_row(char* out, const std::uint32_t* row, int width) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t c = row[x];
    out[0] = static_cast<char>(c & 0xFF);
    out[1] = static_cast<char>((c >> 8) & 0xFF);
    out[2] = static_cast<char>((c >> 16) & 0xFF);
    out += 3;
  }
  // Clears the 0 to 3 padding bytes, which may still hold pixels of an earlier piece since the
  // buffer is reused.
  std::memset(out, 0, row_bytes(width) - static_cast<std::size_t>(width) * 3);
}

// The file in pieces of about this size, so that a picture never needs a buffer of its own.
constexpr std::size_t piece_size = 64 * 1024;

template <class Sink>
void encode(const std::uint32_t* pixels, int width, int height, long long stride,
            int dots_per_metre, Sink&& sink) {
  const std::size_t row = row_bytes(width);
  // Room for the header and one row at least, so that a row wider than piece_size still fits, also
  // after a flush.
  std::vector<char> piece(std::max(piece_size, header_size + row));
  std::size_t used = header_size;
  put_header(piece.data(), width, height, dots_per_metre);
  for (int y = height - 1; y >= 0; --y) {
    if (used + row > piece.size()) {
      sink(piece.data(), used);
      used = 0;
    }
    put_row(piece.data() + used, pixels + y * stride, width);
    used += row;
  }
  // Never empty: it ends with the last row, or is the header alone when height is 0.
  sink(piece.data(), used);
}
}  // namespace

std::string bmp_bytes(const std::uint32_t* pixels, int width, int height, long long stride,
                      int dots_per_metre) {
  std::string bytes;
  encode(pixels, width, height, stride, dots_per_metre,
         [&bytes](const char* data, std::size_t size) { bytes.append(data, size); });
  return bytes;
}

void write_bmp(int fd, const std::filesystem::path& name, const std::uint32_t* pixels, int width,
               int height, long long stride, int dots_per_metre) {
  int error = 0;
  encode(pixels, width, height, stride, dots_per_metre,
         [fd, &error](const char* data, std::size_t size) {
           // After a failure the remaining pieces are still encoded but no longer written.
           if (error == 0) error = write_all(fd, data, size);
         });
  if (error != 0)
    throw std::runtime_error(name.string() + ": cannot be written (" + std::strerror(error) + ")");
}
