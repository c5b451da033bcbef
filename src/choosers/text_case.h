#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace doveded {

// Upper and lower case of the ASCII letters; other bytes (the ♯ and ♭ of note names) stay.
inline std::string upperCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

inline std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace doveded
