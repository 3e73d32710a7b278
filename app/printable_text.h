// Messages as they are shown: a path is any bytes the file system accepts, so a message
// that names one may hold bytes that are no UTF-8 or that a terminal takes as commands.
// Those are shown as \xNN; line breaks, tabs and all valid UTF-8 stay as they are.
#pragma once

#include <string>
#include <string_view>

std::string printable(std::string_view text);
