#pragma once

#include <string>
#include <string_view>

namespace fumikura::testing {

// `text` as a GoogleTest case name: every character but an ASCII letter or digit becomes "_"
// (whatever the locale), so that a table's own labels can name its cases.
inline std::string testName(std::string_view text) {
    std::string name(text);
    for (char& c : name) {
        const bool letterOrDigit =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit)
            c = '_';
    }
    return name;
}

} // namespace fumikura::testing
