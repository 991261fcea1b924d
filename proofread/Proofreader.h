#pragma once

#include "Analyzer.h"
#include "Mark.h"
#include "MecabReading.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace fumikura::proofread {

// What a paragraph's check needs to know about the whole letter. It is read from the letter's
// text by readLetterContext() in one pass over the text, without the analyser, so an editor can
// read it again at every change and re-check all paragraphs only when it has changed.
struct LetterContext {
    QDate date;      // the date the letter carries (findLetterDate), else today
    QString opening; // the opening word the letter starts with (findOpening); empty when none
    bool condolence = false; // a letter of condolence: it names ご逝去, お悔やみ, ご冥福, 訃報…
    bool wedding = false; // a wedding congratulation: ご結婚, 華燭の典, 披露宴, 新郎…

    bool operator==(const LetterContext&) const = default;
};

LetterContext readLetterContext(const QString& letter, QDate today);

// The letter's proofreader. It marks, in one paragraph at a time:
// - ら抜き言葉, 二重敬語, 重複表現 and misused idioms, from MeCab's analysis (parts of speech,
//   dictionary forms, conjugations), so that inflected forms are found;
// - a seasonal greeting out of season for the letter's date, a closing word that does not answer
//   the opening word, a seasonal greeting after 前略 or 急啓;
// - in a letter of condolence, its avoided words and its opening word and seasonal greeting; in a
//   wedding congratulation, its avoided words.
// Each proofreader has its own analyser: use one per thread (the dictionary is shared). A line of a
// letter takes about 0.3 ms (bench/proofread_throughput.sh), so an editor that re-checks only the
// paragraph being typed in stays within a frame; a whole long body belongs off the UI thread.
class Proofreader {
public:
    // Throws Failure when the dictionary cannot be loaded.
    explicit Proofreader(const QString& dictionary = kMecabDictionary,
                         const QString& userDictionary = findUserDictionary());
    ~Proofreader();

    // The marks of one paragraph (a line of the letter, without its line break), offsets counted
    // from the paragraph's start, in order of their start. Paragraphs are independent: a caller
    // re-checks the paragraphs that changed, and all of them when the context changed.
    Marks checkParagraph(const QString& paragraph, const LetterContext& context);

    // The whole letter: its context, then each line as a paragraph; offsets counted from the
    // letter's start.
    Marks checkLetter(const QString& letter, QDate today);

private:
    void markRaNuki(const std::vector<Token>& tokens, Marks& marks);
    void markDoubleHonorifics(const QString& text, const std::vector<Token>& tokens, Marks& marks);
    void markWordRules(const QString& text, const std::vector<Token>& tokens,
                       const LetterContext& context, Marks& marks);
    void markLetterPieces(const QString& text, const LetterContext& context, Marks& marks);
    // `replacement` with its last word conjugated like `like` (a verb or adjective).
    QString fitted(const QString& replacement, const Token& like);

    Analyzer analyzer_;
    QHash<QString, std::vector<Token>> replacementWords_;
};

} // namespace fumikura::proofread
