#pragma once

// What the fuzz targets share: a check that reports a broken property and stops the run, so that
// libFuzzer keeps the input as a crash file, and a few helpers to cut an input into fields and to
// show bytes in a report.

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fumikura::fuzz {

// Bytes as C string text: printable ASCII as it is, everything else as \xNN.
inline std::string escaped(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

// UTF-16 text with every unit outside printable ASCII as \uNNNN, so that lone surrogates, controls
// and look-alike characters can be told apart in a report.
inline std::string escaped(const QString& text) {
    std::string out;
    char unit[8];
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\') {
            out += char(c.unicode());
        } else {
            std::snprintf(unit, sizeof unit, "\\u%04X", unsigned(c.unicode()));
            out += unit;
        }
    }
    return out;
}

[[noreturn]] inline void fail(const char* file, int line, const char* condition,
                              const std::string& detail) {
    std::fprintf(stderr, "\n%s:%d: property broken: %s\n%s\n", file, line, condition,
                 detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// Splits `input` at `separator` into at most `count` fields (at least one); the last field takes
// the rest, separators included.
inline std::vector<std::string_view> fields(std::string_view input, char separator,
                                            std::size_t count) {
    std::vector<std::string_view> out;
    while (out.size() + 1 < count) {
        const std::size_t at = input.find(separator);
        if (at == std::string_view::npos)
            break;
        out.push_back(input.substr(0, at));
        input.remove_prefix(at + 1);
    }
    out.push_back(input);
    return out;
}

} // namespace fumikura::fuzz

// Checks a property of the code under test. `detail` (a std::string) is only built when the
// property does not hold, and goes into the report with the condition.
#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::fumikura::fuzz::fail(__FILE__, __LINE__, #condition, (detail));                      \
    } while (false)
