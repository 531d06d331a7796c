#pragma once
// Wraps the host's own lines (menus) to the caller's window: a line longer than the width is
// broken at its last blank that fits, and the rest goes on the next line after indent blanks.
// Colour codes (0x01-0x07, 0x11-0x17) take no room. A word longer than the room is broken where
// the room ends.
#include <string>

namespace TextWrap {

std::string wrapLine(const std::string &line, int columns, int indent);

} // namespace TextWrap
