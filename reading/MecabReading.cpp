/*
 * Gives the kana reading of a span of text by morphological analysis. phonetic folds the span and
 * cuts the folded text into runs at white space, sentence ends and a length limit. MeCab tags each
 * run, and every morpheme's position in the folded text, word class and reading go to
 * reading::assemble. open must come before phonetic and close, and opening again without close
 * throws; the model is shared through sharedMecabModel, while each Session owns its own tagger and
 * lattice. findUserDictionary looks for the user dictionary beside the program or under
 * ../share/fumikura.
 */
#include "MecabReading.h"

#include "Failure.h"
#include "MecabModel.h"
#include "ReadingRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mecab.h>
#include <string_view>

namespace fumikura {

namespace {

// Where the analyser may cut the text: it never sees white space, and sentences are analysed one
// at a time so that the lattice of a long text stays small.
bool isSpace(QChar c) {
    return c.isSpace();
}
bool endsSentence(QChar c) {
    return c == u'。' || c == u'！' || c == u'？' || c == u'!' || c == u'?';
}
// A run with no space or sentence end is cut after this many UTF-16 units.
constexpr qsizetype kLongestRun = 4096;

// The fields of a MeCab feature string of the IPADIC layout that the rules use: the part of
// speech and its subclass (名詞,数 for numbers) and the reading, the eighth field.
void readFeature(const char* feature, reading::Morpheme& m) {
    std::string_view rest(feature);
    std::string_view field[8];
    for (int k = 0; k < 8 && !rest.empty(); ++k) {
        const size_t comma = rest.find(',');
        field[k] = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    m.numeral = field[0] == "名詞" && field[1] == "数";
    using reading::WordClass;
    if (field[0] == "名詞") {
        // The subclass tests come in this order, so a 名詞 whose second field is サ変接続 is NounVerbal
        // whatever its third field; "名詞,数,*" falls through to Noun with numeral set. Parts of
        // speech not listed leave m.word as it was.
        m.word = field[1] == "サ変接続"   ? WordClass::NounVerbal
                 : field[1] == "代名詞"   ? WordClass::NounPronoun
                 : field[2] == "地域"     ? WordClass::NounPlace
                 : field[1] == "副詞可能" ? WordClass::NounAdverbial
                 : field[1] == "接尾"     ? WordClass::NounSuffix
                 : field[1] == "非自立"   ? WordClass::NounDependent
                                          : WordClass::Noun;
    } else if (field[0] == "動詞") {
        m.word = WordClass::Verb;
    } else if (field[0] == "形容詞") {
        m.word = WordClass::Adjective;
    } else if (field[0] == "助動詞") {
        m.word = WordClass::Auxiliary;
    } else if (field[0] == "助詞") {
        m.word = WordClass::Particle;
    } else if (field[0] == "連体詞") {
        m.word = WordClass::Adnominal;
    }
    // An empty or "*" eighth field leaves m.reading as it was.
    if (!field[7].empty() && field[7] != "*")
        m.reading = QString::fromUtf8(field[7].data(), qsizetype(field[7].size()));
}

} // namespace

struct MecabReadingConverter::Session {
    std::shared_ptr<MeCab::Model> model;
    std::unique_ptr<MeCab::Tagger> tagger;
    std::unique_ptr<MeCab::Lattice> lattice;

    // Adds the morphemes of the run [begin, end) of the folded text.
    void analyse(const QString& text, qsizetype begin, qsizetype end,
                 std::vector<reading::Morpheme>& out) {
        // MeCab reads bytes and node->surface points into utf8, so utf8 must stay alive until the
        // walk below ends.
        const QByteArray utf8 = QStringView(text).mid(begin, end - begin).toUtf8();
        lattice->set_sentence(utf8.constData(), size_t(utf8.size()));
        if (!tagger->parse(lattice.get()))
            throw Failure(QStringLiteral("文の読みを調べられませんでした。（%1）")
                              .arg(QString::fromLocal8Bit(lattice->what() ? lattice->what() : "")));
        // Walk bytes and UTF-16 units together to place each word in the folded text.
        qsizetype byte = 0, unit = begin;
        // A byte that is not 10xxxxxx starts a character; a lead byte of 0xF0 or more starts a
        // four-byte character, a surrogate pair in UTF-16, so it counts 2 units, and any other
        // lead counts 1.
        auto advanceTo = [&](qsizetype target) {
            for (; byte < target; ++byte) {
                const auto b = static_cast<unsigned char>(utf8[byte]);
                if ((b & 0xC0) != 0x80)
                    unit += b >= 0xF0 ? 2 : 1;
            }
        };
        // The walk only moves forward, so it depends on the nodes coming in text order from the
        // one after BOS up to EOS.
        for (const MeCab::Node* node = lattice->bos_node()->next;
             node && node->stat != MECAB_EOS_NODE; node = node->next) {
            reading::Morpheme m;
            advanceTo(node->surface - utf8.constData());
            m.begin = unit;
            advanceTo(node->surface - utf8.constData() + node->length);
            m.end = unit;
            readFeature(node->feature, m);
            out.push_back(std::move(m));
        }
    }
};

// Returns the canonical path of the first candidate that is a regular file, or an empty string
// when neither is.
QString findUserDictionary(const QString& programFolder) {
    const QDir folder(programFolder);
    for (const QString& candidate :
         {folder.filePath(kUserDictionaryName),
          folder.filePath(QStringLiteral("../share/fumikura/") + kUserDictionaryName)})
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).canonicalFilePath();
    return {};
}

QString findUserDictionary() {
    // The running program's own file, without needing a QCoreApplication.
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return program.isEmpty() ? QString() : findUserDictionary(QFileInfo(program).absolutePath());
}

MecabReadingConverter::MecabReadingConverter(QString dictionary, QString userDictionary)
    : dictionary_(std::move(dictionary)), userDictionary_(std::move(userDictionary)) {}

MecabReadingConverter::~MecabReadingConverter() = default;

void MecabReadingConverter::open() {
    if (session_)
        throw Failure(QStringLiteral("読みがなの変換はすでに始まっています。"));
    auto session = std::make_unique<Session>();
    session->model =
        sharedMecabModel(dictionary_, userDictionary_,
                         {QStringLiteral("読みがなの辞書"), QStringLiteral("読みがなの追加辞書")});
    session->tagger.reset(session->model->createTagger());
    session->lattice.reset(session->model->createLattice());
    // session_ is set only after every step has succeeded, so a failed open leaves the converter
    // closed and open can be called again.
    if (!session->tagger || !session->lattice)
        throw Failure(QStringLiteral("読みがなの変換を始められませんでした。"));
    session_ = std::move(session);
}

QString MecabReadingConverter::phonetic(const QString& text, int start, int length) {
    if (!session_)
        throw Failure(QStringLiteral("読みがなの変換が始まっていません。"));
    // start counts from 1 and may point just past the end; length -1 means to the end. For a text
    // of 5 units, start 6 with length 0 gives an empty part, and start 2 with length 5 throws.
    if (start < 1 || start > text.size() + 1 || length < -1 ||
        (length >= 0 && length > text.size() - (start - 1)))
        throw Failure(QStringLiteral("読みを求める範囲が文の外にあります。"));
    const QString part = length < 0 ? text.mid(start - 1) : text.mid(start - 1, length);

    const reading::FoldedText folded = reading::fold(part);
    std::vector<reading::Morpheme> morphemes;
    const QString& t = folded.text;
    qsizetype i = 0;
    // Each pass skips white space, then grows a run until white space, up to and including a
    // sentence end, or kLongestRun units.
    while (i < t.size()) {
        while (i < t.size() && isSpace(t[i]))
            ++i;
        qsizetype end = i;
        while (end < t.size() && !isSpace(t[end]) && end - i < kLongestRun) {
            ++end;
            if (endsSentence(t[end - 1]))
                break;
        }
        // Never cut between the two halves of a character outside the basic plane.
        if (end < t.size() && t[end].isLowSurrogate() && end - i > 1)
            --end;
        if (end > i)
            session_->analyse(t, i, end, morphemes);
        i = end;
    }
    // Morpheme positions are in the folded text; assemble is given both part and folded to turn
    // them into a reading.
    return reading::assemble(part, folded, morphemes);
}

void MecabReadingConverter::close() {
    if (!session_)
        throw Failure(QStringLiteral("読みがなの変換が始まっていません。"));
    session_.reset();
}

} // namespace fumikura
