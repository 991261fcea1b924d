#pragma once

#include "Mark.h"

#include <QDate>
#include <QString>
#include <optional>

namespace fumikura::proofread {

// The letter-level checks, on the pieces a letter is made of: the wizard asks them about the
// items the user picked, and the proofreader about the words it finds in the text. Each returns
// a note with a plain Japanese message, or nothing when the choice is usual. Nothing is ever
// refused: a note only explains.

struct Note {
    Kind kind = Kind::Season;
    QString message;
    QString suggestion; // what is usually written instead; empty when the piece is left out
};

// A seasonal greeting that does not belong to `date`'s month (桜花 in November).
std::optional<Note> seasonNote(const QString& greeting, QDate date);

// A closing word that does not answer the opening word (前略 … 敬具), with the usual closings.
std::optional<Note> pairNote(const QString& opening, const QString& closing);

// A seasonal greeting after an opening word that leaves the preamble out (前略, 急啓).
std::optional<Note> preambleNote(const QString& opening, const QString& greeting);

// The opening word, or the seasonal greeting, in a letter of condolence, which starts with the
// condolence itself and leaves both out.
Note condolenceOpeningNote(const QString& opening);
Note condolenceGreetingNote(const QString& greeting);

// The wizard's picks, all at once: the greeting against the date (when a greeting is picked),
// the pair, and the greeting after 前略 or 急啓. Empty strings are pieces not picked.
struct LetterChoices {
    QString opening;
    QString greeting;
    QString closing;
    QDate date; // the date the letter will carry: its date stamp when ticked, else today
};
struct ChoiceNotes {
    std::optional<Note> greeting; // about the seasonal greeting (season, or after 前略)
    std::optional<Note> closing;  // about the closing word
};
ChoiceNotes checkChoices(const LetterChoices& choices);

} // namespace fumikura::proofread
