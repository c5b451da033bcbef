#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace doveded {

// The guitar's 3-column font for character codes 32 to 96. In a column byte, bits 2 to 6 light
// strings 0 to 4; the other bits are never drawn.
using GlyphColumns = std::array<std::uint8_t, 3>;

// The code of the flat sign in guitar text (outside the printable range).
constexpr char kGuitarFlat = '\x01';

// The columns of a code from 32 to 96 or of kGuitarFlat, or nothing for any other code.
const GlyphColumns* glyphFor(int code);

// The text as the guitar draws it: one code per user-perceived character (a base with its
// combining marks), lower-case letters upper-cased, note names' accidentals as signs the font
// has (♯ as #, 𝄪 as X, ♭ as kGuitarFlat, 𝄫 as two of them), and every other character
// without a glyph (other symbols, any other non-ASCII character, bytes that are not UTF-8)
// made a space.
std::string guitarText(std::string_view utf8);

}  // namespace doveded
