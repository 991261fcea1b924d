#pragma once

#include "ReadingConverter.h"

#include <QString>
#include <memory>

namespace fumikura {

// The MeCab dictionary the readings come from: IPADIC in UTF-8, as Debian installs it. A build can
// name another dictionary of the same layout with -DFUMIKURA_MECAB_DICTIONARY=….
inline const QString kMecabDictionary = QStringLiteral(FUMIKURA_MECAB_DICTIONARY);

// The user dictionary compiled at build time from reading/userdic/reading-words.csv: words
// and readings that the system dictionary lacks or ranks below a rarer one.
inline const QString kUserDictionaryName = QStringLiteral("fumikura-reading.dic");

// Where the user dictionary is for a program in `programFolder`: beside it (build/fumikura,
// build/fumikura-reading.dic in the build tree), or in <prefix>/share/fumikura/ for an installed
// <prefix>/bin/fumikura. Empty when it is in neither place.
QString findUserDictionary(const QString& programFolder);
// The same for the running program.
QString findUserDictionary();

// The reading service on MeCab, used as a library. The dictionary is loaded once per process, at
// the first open, and shared by every converter, as the input method's system service would be;
// each converter has its own tagger and lattice, made at open and freed at close, so a
// conversion costs milliseconds.
//
// What phonetic() returns, beyond the rules in ReadingRules.h:
// - the empty text for the empty text (a success, not a failure);
// - text without a Japanese reading (Latin letters, digits, symbols, spaces, line breaks) as it
//   is, character for character, in place;
// - long texts whole: the text is analysed a sentence at a time, so memory stays small and time
//   grows with the length of the text; nothing is cut.
class MecabReadingConverter final : public ReadingConverter {
public:
    // Without a user dictionary (an empty name) the system dictionary alone is used.
    explicit MecabReadingConverter(QString dictionary = kMecabDictionary,
                                   QString userDictionary = findUserDictionary());
    ~MecabReadingConverter() override;

    void open() override;
    QString phonetic(const QString& text, int start, int length) override;
    void close() override;

private:
    struct Session;
    QString dictionary_;
    QString userDictionary_;
    std::unique_ptr<Session> session_;
};

} // namespace fumikura
