// Proofreads each line of the standard input as a whole piece of a letter (its date, greeting,
// opening and closing words and occasion count together) and writes one JSON line for it:
//   {"marks": [{"start": N, "length": N, "kind": "...", "message": "...", "suggestion": "..."}]}
// with offsets in Unicode characters of that line. The evaluation and the benchmark run it.
// Usage: fumikura-proofread [--today YYYY-MM-DD] < text

#include "Failure.h"
#include "Proofreader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

void appendJsonString(std::string& out, const QString& text) {
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

int main(int argc, char* argv[]) {
    QDate today = QDate::currentDate();
    if (argc == 3 && std::strcmp(argv[1], "--today") == 0) {
        today = QDate::fromString(QString::fromLocal8Bit(argv[2]), Qt::ISODate);
        if (!today.isValid()) {
            std::fprintf(stderr, "%s: --today takes a date as YYYY-MM-DD\n", argv[0]);
            return 2;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--today YYYY-MM-DD] < text\n", argv[0]);
        return 2;
    }
    std::ios::sync_with_stdio(false);
    try {
        // The reading's user dictionary: beside the program in the build tree, in
        // <prefix>/share/fumikura when installed in <prefix>/lib/<triplet>/fumikura.
        QString userDictionary = fumikura::findUserDictionary();
        if (userDictionary.isEmpty()) {
            const QFileInfo program(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
            userDictionary =
                fumikura::findUserDictionary(program.absolutePath() + QStringLiteral("/../.."));
        }
        fumikura::proofread::Proofreader proofreader(fumikura::kMecabDictionary, userDictionary);
        std::string line, out;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
            out += "{\"marks\": [";
            bool first = true;
            for (const auto& mark : proofreader.checkLetter(text, today)) {
                out += first ? "{" : ", {";
                first = false;
                out += "\"start\": " + std::to_string(mark.start);
                out += ", \"length\": " + std::to_string(mark.length);
                out += ", \"kind\": ";
                appendJsonString(out, fumikura::proofread::kindName(mark.kind));
                out += ", \"message\": ";
                appendJsonString(out, mark.message);
                out += ", \"suggestion\": ";
                appendJsonString(out, mark.suggestion);
                out += '}';
            }
            out += "]}\n";
            if (out.size() > (1 << 16)) {
                std::cout << out;
                out.clear();
            }
        }
        std::cout << out;
    } catch (const fumikura::Failure& failure) {
        std::fprintf(stderr, "%s\n", failure.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
