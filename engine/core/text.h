#pragma once
// Small text helpers shared by the parsers of outside text (script lines,
// field texts, remote values).

#include <string>
#include <string_view>

namespace engine {

/// ASCII white space: space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/// `text` without the ASCII white space at either end.
constexpr std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back())) text.remove_suffix(1);
    return text;
}

/// A C0 control character or DEL, which no name, address or file name may hold.
constexpr bool isAsciiControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

constexpr bool hasAsciiControl(std::string_view text) {
    for (char c : text)
        if (isAsciiControl(c)) return true;
    return false;
}

/// `text` with its ASCII capitals made small; every other byte as it is.
inline std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace engine
