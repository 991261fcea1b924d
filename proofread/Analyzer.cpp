/*
 * Splits text into runs without white space, each ending at white space or just after a sentence
 * mark, and runs each through MeCab's tagger and lattice. It maps each node's UTF-8 byte offset
 * back to UTF-16 positions in the whole text and reads the IPADIC feature fields into a Token.
 * verbType analyses a single word through the same path and caches the result per analyser,
 * including empty results.
 */
#include "Analyzer.h"

#include "Failure.h"
#include "MecabModel.h"

#include <mecab.h>
#include <string_view>

namespace fumikura::proofread {

namespace {

// "*" marks an empty IPADIC field; it becomes a null QString so callers need only test isEmpty.
QString field(std::string_view f) {
    return f == "*" ? QString() : QString::fromUtf8(f.data(), qsizetype(f.size()));
}

// The IPADIC feature string: 品詞,細分類1,細分類2,細分類3,活用型,活用形,基本形,読み,発音.
void readFeature(const char* feature, Token& t) {
    std::string_view rest(feature);
    std::string_view f[7];
    // Only the first seven fields are read; a shorter feature string leaves the remaining views
    // empty, and field() turns those into empty strings.
    for (int k = 0; k < 7 && !rest.empty(); ++k) {
        const size_t comma = rest.find(',');
        f[k] = rest.substr(0, comma);
        // With no comma left this was the last field, so rest is cleared and the loop stops.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    t.pos = field(f[0]);
    t.pos1 = field(f[1]);
    t.conjType = field(f[4]);
    t.conjForm = field(f[5]);
    t.base = field(f[6]);
    // A word with no dictionary form (its 基本形 is "*") takes its surface as the base.
    if (t.base.isEmpty())
        t.base = t.surface;
}

bool endsSentence(QChar c) {
    return c == u'。' || c == u'！' || c == u'？' || c == u'!' || c == u'?';
}

} // namespace

Analyzer::Analyzer(const QString& dictionary, const QString& userDictionary)
    : model_(sharedMecabModel(
          dictionary, userDictionary,
          {QStringLiteral("校正に使う辞書"), QStringLiteral("校正に使う追加辞書")})),
      tagger_(model_->createTagger()), lattice_(model_->createLattice()) {
    if (!tagger_ || !lattice_)
        throw Failure(QStringLiteral("文の校正を始められませんでした。"));
}

Analyzer::~Analyzer() = default;

std::vector<Token> Analyzer::analyse(const QString& text) {
    std::vector<Token> tokens;
    qsizetype i = 0;
    // For 「見る。行く」 the runs are [0,3) 「見る。」 and [3,5) 「行く」: the sentence mark stays with its own
    // run.
    while (i < text.size()) {
        while (i < text.size() && text[i].isSpace())
            ++i;
        qsizetype end = i;
        while (end < text.size() && !text[end].isSpace()) {
            ++end;
            if (endsSentence(text[end - 1]))
                break;
        }
        // Skipping white space can reach the end of the text, which leaves an empty run that is
        // not analysed.
        if (end > i)
            analyseRun(text, i, end, tokens);
        i = end;
    }
    return tokens;
}

void Analyzer::analyseRun(const QString& text, qsizetype begin, qsizetype end,
                          std::vector<Token>& out) {
    // The node surfaces point into this buffer, so it must live through the node loop; subtracting
    // its start gives each word's byte offset.
    const QByteArray utf8 = QStringView(text).mid(begin, end - begin).toUtf8();
    lattice_->set_sentence(utf8.constData(), size_t(utf8.size()));
    if (!tagger_->parse(lattice_.get()))
        throw Failure(QStringLiteral("文を解析できませんでした。（%1）")
                          .arg(QString::fromLocal8Bit(lattice_->what() ? lattice_->what() : "")));
    // Walk bytes and UTF-16 units together to place each word in the text.
    qsizetype byte = 0, unit = begin;
    // Moves byte and unit forward together: each byte that is not a continuation byte (10xxxxxx)
    // starts a code point, and a 4-byte lead (>= 0xF0) adds 2 UTF-16 units for its surrogate pair.
    // Because both counters only move forward, the nodes must be visited in text order.
    auto advanceTo = [&](qsizetype target) {
        for (; byte < target; ++byte) {
            const auto b = static_cast<unsigned char>(utf8[byte]);
            if ((b & 0xC0) != 0x80)
                unit += b >= 0xF0 ? 2 : 1;
        }
    };
    // Starts after the BOS node and stops at EOS, so only real words become tokens.
    for (const MeCab::Node* node = lattice_->bos_node()->next; node && node->stat != MECAB_EOS_NODE;
         node = node->next) {
        Token t;
        // In 「見る。」 starting at unit 10, 見 spans bytes 0–3, so t.begin = 10 and t.end = 11.
        advanceTo(node->surface - utf8.constData());
        t.begin = unit;
        advanceTo(node->surface - utf8.constData() + node->length);
        t.end = unit;
        t.surface = text.mid(t.begin, t.end - t.begin);
        readFeature(node->feature, t);
        out.push_back(std::move(t));
    }
}

QString Analyzer::verbType(const QString& word) {
    if (auto found = verbTypes_.constFind(word); found != verbTypes_.constEnd())
        return *found;
    const std::vector<Token> tokens = analyse(word);
    QString type;
    // Only a word that is one verb token whose base is the word itself counts: 「見る」 gives 一段,
    // while 「見た」 or a two-token word gives empty.
    if (tokens.size() == 1 && tokens.front().is(u"動詞") && tokens.front().base == word)
        type = tokens.front().conjType;
    verbTypes_.insert(word, type);
    return type;
}

} // namespace fumikura::proofread
