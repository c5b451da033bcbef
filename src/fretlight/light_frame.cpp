/*
 * Turns frame bytes into spaced hexadecimal text and keeps three fixed greeting frames as shared,
 * immutable objects built once, on first use.
 */
#include "fretlight/light_frame.h"

#include <cstdio>

namespace doveded {

std::string frameHex(const LightFrame::Bytes& bytes) {
    std::string text;
    text.reserve(24);
    char hex[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Two upper-case digits plus the terminator fill the 4-byte buffer; 0x1B gives "1B".
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        if (i) text += ' ';
        text += hex;
    }
    return text;
}

const std::array<FrameReference, 3>& greetingFrames() {
    static const std::array<FrameReference, 3> frames = {
        std::make_shared<const LightFrame>(LightFrame::Bytes{0, 0, 0, 0, 0, 0, 1, 0}),
        std::make_shared<const LightFrame>(LightFrame::Bytes{0x1B, 0, 0, 0, 0, 0, 2, 0}),
        std::make_shared<const LightFrame>(
            LightFrame::Bytes{0x00, 0xF0, 0x45, 0x1F, 0xF0, 0x11, 3, 0}),
    };
    return frames;
}

}  // namespace doveded
