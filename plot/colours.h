// Colours are stored as 0x00BBGGRR values, the layout the panes' drawings have always
// used; pen and brush styles are small integers where 0 is solid.
#pragma once

#include <cstdint>

using colour = std::uint32_t;

inline constexpr colour clBlack = 0x000000;
inline constexpr colour clWhite = 0xFFFFFF;
inline constexpr colour clRed = 0x0000FF;
inline constexpr colour clBlue = 0xFF0000;
inline constexpr colour clGreen = 0x008000;
inline constexpr colour clGray = 0x808080;
inline constexpr colour clPurple = 0x800080;
inline constexpr colour clFuchsia = 0xFF00FF;

inline constexpr int psSolid = 0;
inline constexpr int bsSolid = 0;

inline constexpr int red_of(colour c) { return static_cast<int>(c & 0xFF); }
inline constexpr int green_of(colour c) { return static_cast<int>((c >> 8) & 0xFF); }
inline constexpr int blue_of(colour c) { return static_cast<int>((c >> 16) & 0xFF); }
