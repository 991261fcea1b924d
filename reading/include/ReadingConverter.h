#pragma once

#include <QString>
#include <memory>

namespace fumikura {

// The reading service, where the input method's language object stood: one converter serves
// one conversion and is opened, asked for the reading of a text, and closed. Every operation
// reports its failure by throwing fumikura::Failure; the caller decides what a failure ends.
class ReadingConverter {
public:
    virtual ~ReadingConverter() = default;

    // Prepares the converter. Throws when the service cannot be used (its dictionary is missing
    // or unreadable) or when the converter is open already.
    virtual void open() = 0;

    // The reading in hiragana of the part of `text` that starts at character `start`, counting
    // from 1, and is `length` characters long; a length of -1 takes the rest of the text.
    // Characters are UTF-16 code units, as in the input method's interface. Throws when the
    // converter is not open or the part lies outside the text.
    virtual QString phonetic(const QString& text, int start, int length) = 0;

    // Ends the use of the converter. Throws when it is not open.
    virtual void close() = 0;
};

// The converter held by `converter`, for a step that needs it. Throws Failure when there is none
// (it could not be made), so that each step fails as a call through a missing interface would.
ReadingConverter& require(const std::unique_ptr<ReadingConverter>& converter);

} // namespace fumikura
