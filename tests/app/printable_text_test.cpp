// Messages name paths, which are any bytes: what is no UTF-8, and what a terminal would take
// as a command, is shown as \xNN; every printable character stays as it is.
#include "app/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {
TEST(PrintableText, ShowsWhatIsNoUtf8AndControlCharactersAsHex) {
  struct shown {
    const char* text;
    const char* expected;
  };
  const shown cases[] = {
      {"out/Rsivia.bmp: cannot be written", "out/Rsivia.bmp: cannot be written"},
      {"r\xc3\xa9sultats \xe2\x86\x92 \xf0\x9f\x9a\xa2",
       "r\xc3\xa9sultats \xe2\x86\x92 \xf0\x9f\x9a\xa2"},
      {"two lines\n\tand a tab", "two lines\n\tand a tab"},
      {"m\xff\xfe", "m\\xff\\xfe"},
      {"\x1b[2J\r\x7f", "\\x1b[2J\\x0d\\x7f"},
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},                                         // the one-byte CSI of C1
      {"\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},  // overlong, surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},             // past U+10FFFF
      {"cut \xe2\x86", "cut \\xe2\\x86"},
  };
  for (const shown& c : cases) EXPECT_EQ(printable(c.text), c.expected) << c.expected;
  EXPECT_EQ(printable(std::string("a\0b", 3)), "a\\x00b");
}
}  // namespace
