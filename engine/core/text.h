#pragma once
// Small text helpers shared by the parsers of outside text (script lines,
// field texts, remote values).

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

}  // namespace engine
