#pragma once

#include <QString>
#include <memory>

namespace MeCab {
class Model;
}

namespace fumikura {

// How a failure to load names the dictionaries to the user: "読みがなの辞書", "読みがなの追加辞書".
struct MecabDictionaryNames {
    QString dictionary;
    QString userDictionary;
};

// The MeCab model of `dictionary` (a folder in IPADIC layout, UTF-8) with `userDictionary` (a
// compiled user dictionary, or empty for none), loaded at the first call and kept for the life of
// the process, shared by every caller: the reading and the proofreading analyse with the same
// words and the dictionary is in memory once. A model is safe to share between threads; the
// taggers and lattices made from it are not. No mecabrc, the system's or the user's, changes the
// dictionary or the output. Throws Failure, in the words of `names`, when the dictionary or the
// user dictionary cannot be loaded or the dictionary is not UTF-8.
std::shared_ptr<MeCab::Model> sharedMecabModel(const QString& dictionary,
                                               const QString& userDictionary,
                                               const MecabDictionaryNames& names);

} // namespace fumikura
