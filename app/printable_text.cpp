#include "app/printable_text.h"

namespace {
// The length of the valid UTF-8 sequence of a printable character that starts text, 0
// when there is none: C0 and C1 controls, DEL, overlong forms, surrogates and values past
// U+10FFFF are not.
std::size_t printable_length(std::string_view text) {
  const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2, code = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3, code = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4, code = lead & 0x07;
  else
    return 0;
  if (text.size() < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(k) & 0x3F);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code >= 0x80 && code <= 0x9F) return 0;
  return length;
}
}  // namespace

std::string printable(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    std::size_t n = text[0] == '\n' || text[0] == '\t' ? 1 : printable_length(text);
    if (n > 0) {
      shown.append(text.substr(0, n));
    } else {
      const auto c = static_cast<unsigned char>(text[0]);
      shown += {'\\', 'x', hex[c >> 4], hex[c & 0xF]};
      n = 1;
    }
    text.remove_prefix(n);
  }
  return shown;
}
