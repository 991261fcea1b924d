// Prints the reading of each line of the standard input, one line each, as the reading
// conversion gives it: the evaluation script and the throughput benchmark run it.
// Usage: fumikura-reading [--dictionary FOLDER] < text

#include "Failure.h"
#include "MecabReading.h"

#include <QString>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char* argv[]) {
    QString dictionary = fumikura::kMecabDictionary;
    if (argc == 3 && std::strcmp(argv[1], "--dictionary") == 0)
        dictionary = QString::fromLocal8Bit(argv[2]);
    else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--dictionary FOLDER] < text\n", argv[0]);
        return 2;
    }
    std::ios::sync_with_stdio(false);
    try {
        fumikura::MecabReadingConverter converter(dictionary);
        converter.open();
        std::string line, out;
        while (std::getline(std::cin, line)) {
            const QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
            const QByteArray reading = converter.phonetic(text, 1, -1).toUtf8();
            out.append(reading.constData(), size_t(reading.size()));
            out += '\n';
            if (out.size() > (1 << 16)) {
                std::cout << out;
                out.clear();
            }
        }
        std::cout << out;
        converter.close();
    } catch (const fumikura::Failure& failure) {
        std::fprintf(stderr, "%s\n", failure.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
