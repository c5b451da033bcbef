#include "fretlight/fret_light_font.h"

namespace doveded {

namespace {

constexpr GlyphColumns kFont[65] = {
    {0x00, 0x00, 0x00},  // 32 space
    {0x00, 0x5C, 0x00},  // !
    {0x0C, 0x00, 0x0C},  // "
    {0x7C, 0x28, 0x7C},  // #
    {0x7C, 0x44, 0x7C},  // $
    {0x24, 0x10, 0x48},  // %
    {0x28, 0x54, 0x08},  // &
    {0x00, 0x0C, 0x00},  // '
    {0x38, 0x44, 0x00},  // (
    {0x44, 0x38, 0x00},  // )
    {0x20, 0x10, 0x08},  // *
    {0x10, 0x38, 0x10},  // +
    {0x80, 0x40, 0x00},  // ,
    {0x10, 0x10, 0x10},  // -
    {0x00, 0x40, 0x00},  // .
    {0x20, 0x10, 0x08},  // /
    {0x38, 0x44, 0x38},  // 0
    {0x00, 0x7C, 0x00},  // 1
    {0x64, 0x54, 0x48},  // 2
    {0x44, 0x54, 0x28},  // 3
    {0x1C, 0x10, 0x7C},  // 4
    {0x4C, 0x54, 0x24},  // 5
    {0x38, 0x54, 0x20},  // 6
    {0x04, 0x74, 0x0C},  // 7
    {0x28, 0x54, 0x28},  // 8
    {0x08, 0x54, 0x38},  // 9
    {0x00, 0x50, 0x00},  // :
    {0x80, 0x50, 0x00},  // ;
    {0x10, 0x28, 0x44},  // <
    {0x28, 0x28, 0x28},  // =
    {0x44, 0x28, 0x10},  // >
    {0x04, 0x54, 0x08},  // ?
    {0x38, 0x4C, 0x5C},  // @
    {0x78, 0x14, 0x78},  // A
    {0x7C, 0x54, 0x28},  // B
    {0x38, 0x44, 0x44},  // C
    {0x7C, 0x44, 0x38},  // D
    {0x7C, 0x54, 0x44},  // E
    {0x7C, 0x14, 0x04},  // F
    {0x38, 0x44, 0x34},  // G
    {0x7C, 0x10, 0x7C},  // H
    {0x00, 0x7C, 0x00},  // I
    {0x20, 0x40, 0x3C},  // J
    {0x7C, 0x10, 0x6C},  // K
    {0x7C, 0x40, 0x40},  // L
    {0x7C, 0x08, 0x7C},  // M
    {0x7C, 0x04, 0x7C},  // N
    {0x7C, 0x44, 0x7C},  // O
    {0x7C, 0x14, 0x08},  // P
    {0x38, 0x44, 0x78},  // Q
    {0x7C, 0x14, 0x68},  // R
    {0x48, 0x54, 0x24},  // S
    {0x04, 0x7C, 0x04},  // T
    {0x7C, 0x40, 0x7C},  // U
    {0x3C, 0x40, 0x3C},  // V
    {0x7C, 0x20, 0x7C},  // W
    {0x6C, 0x10, 0x6C},  // X
    {0x1C, 0x60, 0x1C},  // Y
    {0x64, 0x54, 0x4C},  // Z
    {0x7C, 0x44, 0x00},  // [
    {0x08, 0x10, 0x20},  // backslash
    {0x44, 0x7C, 0x00},  // ]
    {0x08, 0x04, 0x08},  // ^
    {0x80, 0x80, 0x80},  // _
    {0x04, 0x08, 0x00},  // `
};

// Decodes one UTF-8 sequence at i; answers the code point and advances i. A malformed byte is
// taken alone and answers U+FFFD.
char32_t decode(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// Marks that belong to the character before them: combining marks, variation selectors and
// the zero-width joiner with what it joins.
bool extendsPrevious(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
           (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
           (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0x200D ||
           (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0100 && cp <= 0xE01EF);
}

}  // namespace

const GlyphColumns* glyphFor(int code) {
    // A small b: the stem and a bowl on the lower three rows.
    static constexpr GlyphColumns kFlatGlyph = {0x7C, 0x50, 0x20};
    if (code == kGuitarFlat) return &kFlatGlyph;
    if (code < 32 || code > 96) return nullptr;
    return &kFont[code - 32];
}

std::string guitarText(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    bool joinNext = false;
    while (i < utf8.size()) {
        const char32_t cp = decode(utf8, i);
        if (!out.empty() && (joinNext || extendsPrevious(cp))) {
            // Part of the previous character, which then is not a plain ASCII one any more.
            out.back() = ' ';
            joinNext = cp == 0x200D;
            continue;
        }
        joinNext = false;
        // Accidentals of note names.
        if (cp == 0x266F || cp == 0x1D12A) {
            out += cp == 0x266F ? '#' : 'X';
            continue;
        }
        if (cp == 0x266D || cp == 0x1D12B) {
            out += cp == 0x266D ? std::string(1, kGuitarFlat) : std::string(2, kGuitarFlat);
            continue;
        }
        char32_t c = cp;
        if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
        out += glyphFor(static_cast<int>(c < 128 ? c : 0)) ? static_cast<char>(c) : ' ';
    }
    return out;
}

}  // namespace doveded
