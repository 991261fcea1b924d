#include "Analyzer.h"

#include "Failure.h"

#include <QMap>
#include <mecab.h>
#include <mutex>
#include <string_view>

namespace fumikura::proofread {

namespace {

// The loaded dictionaries, one per folder and user dictionary, kept for the life of the process:
// MeCab's model is safe to share between threads, its taggers and lattices are not.
std::shared_ptr<MeCab::Model> sharedModel(const QString& dictionary,
                                          const QString& userDictionary) {
    static std::mutex mutex;
    static QMap<std::pair<QString, QString>, std::shared_ptr<MeCab::Model>> models;
    std::lock_guard lock(mutex);
    const std::pair key(dictionary, userDictionary);
    if (auto found = models.constFind(key); found != models.constEnd())
        return *found;
    // The resource file is /dev/null so that no mecabrc changes the dictionary or the output.
    QByteArray folder = dictionary.toLocal8Bit(), user = userDictionary.toLocal8Bit();
    char program[] = "fumikura-proofread", rcOption[] = "-r", rcFile[] = "/dev/null",
         dicOption[] = "-d", userOption[] = "-u";
    char* argv[] = {program, rcOption, rcFile, dicOption, folder.data(), userOption, user.data()};
    std::shared_ptr<MeCab::Model> model(MeCab::createModel(user.isEmpty() ? 5 : 7, argv));
    if (!model)
        throw Failure(
            QStringLiteral("校正に使う辞書（%1）を読み込めませんでした。").arg(dictionary));
    const MeCab::DictionaryInfo* info = model->dictionary_info();
    const std::string_view charset = info && info->charset ? info->charset : "";
    if (charset != "UTF-8" && charset != "utf-8" && charset != "utf8")
        throw Failure(QStringLiteral("校正に使う辞書（%1）の文字コードが UTF-8 ではありません。")
                          .arg(dictionary));
    models.insert(key, model);
    return model;
}

QString field(std::string_view f) {
    return f == "*" ? QString() : QString::fromUtf8(f.data(), qsizetype(f.size()));
}

// The IPADIC feature string: 品詞,細分類1,細分類2,細分類3,活用型,活用形,基本形,読み,発音.
void readFeature(const char* feature, Token& t) {
    std::string_view rest(feature);
    std::string_view f[7];
    for (int k = 0; k < 7 && !rest.empty(); ++k) {
        const size_t comma = rest.find(',');
        f[k] = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    t.pos = field(f[0]);
    t.pos1 = field(f[1]);
    t.conjType = field(f[4]);
    t.conjForm = field(f[5]);
    t.base = field(f[6]);
    if (t.base.isEmpty())
        t.base = t.surface;
}

bool endsSentence(QChar c) {
    return c == u'。' || c == u'！' || c == u'？' || c == u'!' || c == u'?';
}

} // namespace

Analyzer::Analyzer(const QString& dictionary, const QString& userDictionary)
    : model_(sharedModel(dictionary, userDictionary)), tagger_(model_->createTagger()),
      lattice_(model_->createLattice()) {
    if (!tagger_ || !lattice_)
        throw Failure(QStringLiteral("文の校正を始められませんでした。"));
}

Analyzer::~Analyzer() = default;

std::vector<Token> Analyzer::analyse(const QString& text) {
    std::vector<Token> tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i].isSpace())
            ++i;
        qsizetype end = i;
        while (end < text.size() && !text[end].isSpace()) {
            ++end;
            if (endsSentence(text[end - 1]))
                break;
        }
        if (end > i)
            analyseRun(text, i, end, tokens);
        i = end;
    }
    return tokens;
}

void Analyzer::analyseRun(const QString& text, qsizetype begin, qsizetype end,
                          std::vector<Token>& out) {
    const QByteArray utf8 = QStringView(text).mid(begin, end - begin).toUtf8();
    lattice_->set_sentence(utf8.constData(), size_t(utf8.size()));
    if (!tagger_->parse(lattice_.get()))
        throw Failure(QStringLiteral("文を解析できませんでした。（%1）")
                          .arg(QString::fromLocal8Bit(lattice_->what() ? lattice_->what() : "")));
    // Walk bytes and UTF-16 units together to place each word in the text.
    qsizetype byte = 0, unit = begin;
    auto advanceTo = [&](qsizetype target) {
        for (; byte < target; ++byte) {
            const auto b = static_cast<unsigned char>(utf8[byte]);
            if ((b & 0xC0) != 0x80)
                unit += b >= 0xF0 ? 2 : 1;
        }
    };
    for (const MeCab::Node* node = lattice_->bos_node()->next; node && node->stat != MECAB_EOS_NODE;
         node = node->next) {
        Token t;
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
    if (tokens.size() == 1 && tokens.front().is(u"動詞") && tokens.front().base == word)
        type = tokens.front().conjType;
    verbTypes_.insert(word, type);
    return type;
}

} // namespace fumikura::proofread
