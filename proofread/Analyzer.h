#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace MeCab {
class Model;
class Tagger;
class Lattice;
} // namespace MeCab

namespace fumikura::proofread {

// One word of MeCab's analysis, with the IPADIC fields the rules read.
struct Token {
    qsizetype begin = 0; // UTF-16 units in the analysed text
    qsizetype end = 0;
    QString surface; // as written
    QString pos;     // 品詞: 動詞, 名詞, 助詞…
    QString pos1;    // its first subclass: 自立, 接尾, サ変接続, 形容動詞語幹…
    QString conjType; // 活用型: 一段, 五段・ラ行, カ変・来ル… (empty when it does not inflect)
    QString conjForm; // 活用形: 基本形, 未然形, 連用形, 連用タ接続…
    QString base;     // 基本形: the dictionary form (the surface when the dictionary has none)

    bool is(const char16_t* p) const { return pos == QStringView(p); }
};

// Morphological analysis with MeCab, for one thread: each analyser has its own tagger and
// lattice; the dictionary is loaded once per process and shared. Not safe to use from two threads
// at once; make one per thread.
class Analyzer {
public:
    // Throws Failure (a message for the user) when the dictionary cannot be loaded or is not in
    // UTF-8. Without a user dictionary (an empty name) the system dictionary alone is used.
    Analyzer(const QString& dictionary, const QString& userDictionary);
    ~Analyzer();
    Analyzer(const Analyzer&) = delete;
    Analyzer& operator=(const Analyzer&) = delete;

    // The words of `text`, in order. White space is never part of a word, and the text is
    // analysed a sentence at a time (cut after 「。」「！」「？」 and at white space).
    std::vector<Token> analyse(const QString& text);

    // The conjugation type of `word` when the dictionary knows it as one verb in exactly that
    // dictionary form (「見る」 → 一段, 「来る」 → カ変・来ル, 「帰る」 → 五段・ラ行); empty
    // otherwise. Remembered per analyser.
    QString verbType(const QString& word);

private:
    void analyseRun(const QString& text, qsizetype begin, qsizetype end, std::vector<Token>& out);

    std::shared_ptr<MeCab::Model> model_;
    std::unique_ptr<MeCab::Tagger> tagger_;
    std::unique_ptr<MeCab::Lattice> lattice_;
    QHash<QString, QString> verbTypes_;
};

} // namespace fumikura::proofread
