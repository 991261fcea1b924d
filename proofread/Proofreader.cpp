#include "Proofreader.h"

#include "Etiquette.h"
#include "Inflection.h"
#include "Pairs.h"
#include "RuleTables.h"
#include "Season.h"
#include "Text.h"
#include "TokenPattern.h"

#include <algorithm>

namespace fumikura::proofread {

QString kindName(Kind kind) {
    switch (kind) {
    case Kind::RaNuki:
        return QStringLiteral("ra-nuki");
    case Kind::DoubleHonorific:
        return QStringLiteral("double-honorific");
    case Kind::Redundancy:
        return QStringLiteral("redundancy");
    case Kind::Idiom:
        return QStringLiteral("idiom");
    case Kind::OpeningClosing:
        return QStringLiteral("opening-closing");
    case Kind::Season:
        return QStringLiteral("season");
    case Kind::Condolence:
        return QStringLiteral("condolence");
    case Kind::Wedding:
        return QStringLiteral("wedding");
    }
    return {};
}

namespace {

bool containsAny(const QString& text, std::span<const char16_t* const> words) {
    for (const char16_t* w : words)
        if (text.contains(QString::fromUtf16(w)))
            return true;
    return false;
}

Mark spanMark(qsizetype begin, qsizetype end, Kind kind, QString message, QString suggestion) {
    Mark m;
    m.utf16Start = begin;
    m.utf16Length = end - begin;
    m.kind = kind;
    m.message = std::move(message);
    m.suggestion = std::move(suggestion);
    return m;
}

Mark noteMark(qsizetype begin, qsizetype length, const Note& note) {
    return spanMark(begin, begin + length, note.kind, note.message, note.suggestion);
}

// The word rules with their patterns read once for the process (the tables never change).
struct CompiledRule {
    const WordRule* rule;
    std::optional<TokenPattern> pattern; // none for a fixed text
    QString fixedText;
    QString message;
    QString replacement;
};

const std::vector<CompiledRule>& compiledRules() {
    static const std::vector<CompiledRule> rules = [] {
        std::vector<CompiledRule> out;
        for (const WordRule& rule : wordRules()) {
            const QString pattern = QString::fromUtf16(rule.pattern);
            const QString message = QString::fromUtf16(rule.message);
            const QString replacement = QString::fromUtf16(rule.replacement);
            if (pattern.startsWith(u'='))
                out.push_back({&rule, std::nullopt, pattern.mid(1), message, replacement});
            else
                out.push_back({&rule, TokenPattern(pattern), QString(), message, replacement});
        }
        return out;
    }();
    return rules;
}

bool isRespectVerb(const Token& t) {
    if (!t.is(u"動詞"))
        return false;
    for (const char16_t* v : respectVerbs())
        if (t.base == QStringView(v))
            return true;
    return false;
}

bool isPassiveSuffix(const std::vector<Token>& tokens, size_t i) {
    return i < tokens.size() && tokens[i].is(u"動詞") && tokens[i].pos1 == u"接尾" &&
           (tokens[i].base == u"れる" || tokens[i].base == u"られる");
}

// The form a verb takes in the place of the suffix れる at tokens[i]: 連用形 before ます, the
// euphonic 連用タ接続 before た and て (おっしゃられた → おっしゃった).
QString formInPlaceOf(const std::vector<Token>& tokens, size_t i) {
    const Token& suffix = tokens[i];
    if (suffix.conjForm == u"連用形" && i + 1 < tokens.size()) {
        const QString& next = tokens[i + 1].surface;
        if (next == u"た" || next == u"て" || next == u"たり" || next == u"ちゃ")
            return QStringLiteral("連用タ接続");
    }
    return suffix.conjForm;
}

// Whether the word after お or ご names an action (帰り, 越し, 出席, 覧), so that 「お〜になる」
// is already the respectful form: not 元気 or 立派 (お元気になられる means "become well").
bool namesAction(const Token& word, QStringView rest) {
    if (word.is(u"動詞"))
        return true;
    if (word.pos != u"名詞" || word.pos1 == u"形容動詞語幹" || word.pos1 == u"副詞可能" ||
        word.pos1 == u"ナイ形容詞語幹")
        return false;
    static const QStringList kNotActions = {QStringLiteral("世話"), QStringLiteral("厄介"),
                                            QStringLiteral("邪魔"), QStringLiteral("縁"),
                                            QStringLiteral("年"),   QStringLiteral("気の毒")};
    if (kNotActions.contains(rest.toString()))
        return false;
    if (word.pos1 == u"サ変接続" || rest == u"覧" || rest == u"いで")
        return true;
    // A verb's 連用形 used as a noun ends in an い- or え-row kana (帰り, 休み, 見え).
    static const QString kStemEndings =
        QStringLiteral("いきぎしじちぢにひびぴみりえけげせぜてでねへべぺめれ");
    return !rest.isEmpty() && kStemEndings.contains(rest.back());
}

} // namespace

LetterContext readLetterContext(const QString& letter, QDate today) {
    LetterContext context;
    context.date = findLetterDate(letter, today).value_or(today);
    if (const std::optional<WordSpan> opening = findOpening(letter))
        context.opening = opening->word;
    context.condolence = containsAny(letter, condolenceWords());
    context.wedding = containsAny(letter, weddingWords());
    return context;
}

Proofreader::Proofreader(const QString& dictionary, const QString& userDictionary)
    : analyzer_(dictionary, userDictionary) {}

Proofreader::~Proofreader() = default;

// ら抜き言葉: a 一段 or カ変 verb with れる where its potential takes られる (見れる, 来れる,
// 出れない). Flags the dictionary word 見れる only when 見る is a 一段 or カ変 verb, so the
// potentials of godan verbs (切れる from 切る, 帰れる, 取れる) are never flagged, nor verbs
// written in kana alone (いれる, くれる are verbs of their own).
void Proofreader::markRaNuki(const std::vector<Token>& tokens, Marks& marks) {
    static const QString kRe = QStringLiteral("れる");
    auto dropsRa = [this](const QString& verb) {
        const QString type = analyzer_.verbType(verb);
        return type.startsWith(u"一段") || type.startsWith(u"カ変");
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (!t.is(u"動詞") || !containsKanji(t.surface))
            continue;
        // One dictionary word: 見れる, 来れる.
        if (t.conjType.startsWith(u"一段") && t.base.endsWith(kRe) && t.base.size() > 2) {
            const QString stem = t.base.chopped(2);
            if (t.surface.startsWith(stem) && containsKanji(stem) && dropsRa(stem + u'る')) {
                const QString suggestion = stem + u'ら' + t.surface.mid(stem.size());
                marks.push_back(spanMark(
                    t.begin, t.end, Kind::RaNuki,
                    QStringLiteral("「%1」は「ら」が抜けた言い方（ら抜き言葉）です。「%2る」の"
                                   "できるという意味は「%2られる」と言うのが正しい形です。")
                        .arg(t.surface, stem),
                    suggestion));
            }
            continue;
        }
        // The verb and the suffix れる: 出 + れ + ません.
        if ((t.conjType.startsWith(u"一段") || t.conjType.startsWith(u"カ変")) &&
            t.conjForm == u"未然形" && i + 1 < tokens.size() && tokens[i + 1].is(u"動詞") &&
            tokens[i + 1].pos1 == u"接尾" && tokens[i + 1].base == kRe) {
            const Token& suffix = tokens[i + 1];
            const QString stem = t.base.chopped(1);
            marks.push_back(spanMark(
                t.begin, suffix.end, Kind::RaNuki,
                QStringLiteral("「%1」は「ら」が抜けた言い方（ら抜き言葉）です。「%2」のできると"
                               "いう意味は「%3られる」と言うのが正しい形です。")
                    .arg(t.surface + suffix.surface, t.base, t.surface),
                t.surface + u'ら' + suffix.surface));
            ++i;
        }
    }
}

// 二重敬語: a verb of respect with れる・られる on it (おっしゃられる, 召し上がられる), the
// respectful 「お〜になる」 with れる on it (お帰りになられる, ご覧になられる, ご出席になられる),
// and 「お〜になる」 around a verb of respect (お召し上がりになる). Must not flag 「お元気に
// なられる」「ご立派になられる」 (なる there means "become") nor the customary 「お伺いする」.
void Proofreader::markDoubleHonorifics(const QString& text, const std::vector<Token>& tokens,
                                       Marks& marks) {
    static const QString kWhy = QStringLiteral(
        "敬語を二重に重ねた言い方（二重敬語）です。尊敬語は一つで足ります：「%1」。");
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (isRespectVerb(t) && isPassiveSuffix(tokens, i + 1)) {
            const QString fixed = inflect(t.base, t.conjType, formInPlaceOf(tokens, i + 1));
            const Token& suffix = tokens[i + 1];
            marks.push_back(spanMark(t.begin, suffix.end, Kind::DoubleHonorific,
                                     QStringLiteral("「%1」は、尊敬語の「%2」にさらに「れる」を"
                                                    "付けた")
                                             .arg(t.surface + suffix.surface, t.base) +
                                         kWhy.arg(t.base),
                                     fixed));
            ++i;
            continue;
        }
        // お or ご, and the word it honours: two words (お + 帰り) or one (お越し, ご覧).
        size_t next = 0;
        const Token* word = nullptr;
        QStringView rest;
        if (t.pos == u"接頭詞" &&
            (t.surface == u"お" || t.surface == u"ご" || t.surface == u"御") &&
            i + 1 < tokens.size()) {
            word = &tokens[i + 1];
            rest = word->surface;
            next = i + 2;
        } else if (t.pos == u"名詞" && t.surface.size() > 1 &&
                   (t.surface.startsWith(u'お') || t.surface.startsWith(u'ご'))) {
            word = &t;
            rest = QStringView(t.surface).mid(1);
            next = i + 1;
        } else {
            continue;
        }
        if (next + 1 >= tokens.size() || tokens[next].surface != u"に" ||
            !tokens[next].is(u"助詞") || tokens[next + 1].base != u"なる" ||
            !tokens[next + 1].is(u"動詞"))
            continue;
        const Token& naru = tokens[next + 1];
        const bool suffixed = isPassiveSuffix(tokens, next + 2);
        const size_t last = suffixed ? next + 2 : next + 1;
        const QString span = text.mid(t.begin, tokens[last].end - t.begin);
        if (isRespectVerb(*word)) {
            // お召し上がりになる: the verb of respect alone, in the place of なる (or of れる).
            const QString form = suffixed ? formInPlaceOf(tokens, last) : naru.conjForm;
            const QString fixed = inflect(word->base, word->conjType, form);
            marks.push_back(spanMark(t.begin, tokens[last].end, Kind::DoubleHonorific,
                                     QStringLiteral("「%1」は、尊敬語の「%2」をさらに「お〜に"
                                                    "なる」で包んだ")
                                             .arg(span, word->base) +
                                         kWhy.arg(word->base),
                                     fixed));
        } else if (suffixed && namesAction(*word, rest)) {
            const QString fixed = text.mid(t.begin, naru.begin - t.begin) +
                                  inflect(naru.base, naru.conjType, formInPlaceOf(tokens, last));
            const QString usual = text.mid(t.begin, naru.begin - t.begin) + QStringLiteral("なる");
            marks.push_back(spanMark(t.begin, tokens[last].end, Kind::DoubleHonorific,
                                     QStringLiteral("「%1」は、尊敬の「お〜になる」にさらに"
                                                    "「れる」を付けた")
                                             .arg(span) +
                                         kWhy.arg(usual),
                                     fixed));
        } else {
            continue;
        }
        i = last;
    }
}

QString Proofreader::fitted(const QString& replacement, const Token& like) {
    if (replacement.isEmpty() || !(like.is(u"動詞") || like.is(u"形容詞")) ||
        like.conjForm == u"基本形")
        return replacement;
    auto found = replacementWords_.constFind(replacement);
    if (found == replacementWords_.constEnd())
        found = replacementWords_.insert(replacement, analyzer_.analyse(replacement));
    if (found->empty())
        return replacement;
    const Token& last = found->back();
    if (!(last.is(u"動詞") || last.is(u"形容詞")) || last.surface != last.base ||
        last.end != replacement.size())
        return replacement;
    const QString form = inflect(last.base, last.conjType, like.conjForm);
    return form.isEmpty() ? replacement : replacement.left(last.begin) + form;
}

void Proofreader::markWordRules(const QString& text, const std::vector<Token>& tokens,
                                const LetterContext& context, Marks& marks) {
    for (const CompiledRule& compiled : compiledRules()) {
        const WordRule& rule = *compiled.rule;
        if ((rule.kind == Kind::Condolence && !context.condolence) ||
            (rule.kind == Kind::Wedding && !context.wedding))
            continue;
        const QString& message = compiled.message;
        const QString& replacement = compiled.replacement;
        if (!compiled.pattern) {
            for (qsizetype at = text.indexOf(compiled.fixedText); at >= 0;
                 at = text.indexOf(compiled.fixedText, at + compiled.fixedText.size()))
                marks.push_back(
                    spanMark(at, at + compiled.fixedText.size(), rule.kind, message, replacement));
            continue;
        }
        for (size_t i = 0; i < tokens.size(); ++i) {
            const std::optional<TokenPattern::Match> match = compiled.pattern->matchAt(tokens, i);
            if (!match)
                continue;
            // {n}: the text the n-th element took.
            QString suggestion = replacement;
            for (size_t e = match->elements.size(); e-- > 0;) {
                const auto [from, to] = match->elements[e];
                const QString taken =
                    from == to
                        ? QString()
                        : text.mid(tokens[from].begin, tokens[to - 1].end - tokens[from].begin);
                suggestion.replace(QStringLiteral("{%1}").arg(e + 1), taken);
            }
            suggestion = fitted(suggestion, tokens[match->last - 1]);
            marks.push_back(spanMark(tokens[match->first].begin, tokens[match->last - 1].end,
                                     rule.kind, message, suggestion));
            i = match->last - 1;
        }
    }
}

// The pieces of the letter: the opening word and the seasonal greetings a letter of condolence
// leaves out, a greeting out of season or after 前略, and a closing word that does not answer
// the opening word. Only words that stand as such pieces are looked at (findOpening,
// findGreetings, findClosings), so 「敬具」 inside a sentence is never taken for the closing.
void Proofreader::markLetterPieces(const QString& text, const LetterContext& context,
                                   Marks& marks) {
    const std::optional<WordSpan> opening = findOpening(text);
    if (opening && context.condolence)
        marks.push_back(
            noteMark(opening->start, opening->length, condolenceOpeningNote(opening->word)));
    for (const GreetingSpan& greeting : findGreetings(text)) {
        if (context.condolence)
            marks.push_back(
                noteMark(greeting.start, greeting.length, condolenceGreetingNote(greeting.text)));
        if (const std::optional<Note> note = preambleNote(context.opening, greeting.text))
            marks.push_back(noteMark(greeting.start, greeting.length, *note));
        if (const std::optional<Note> note = seasonNote(greeting.text, context.date))
            marks.push_back(noteMark(greeting.start, greeting.length, *note));
    }
    if (context.opening.isEmpty())
        return;
    for (const WordSpan& closing : findClosings(text)) {
        if (opening && closing.start < opening->start + opening->length)
            continue;
        if (const std::optional<Note> note = pairNote(context.opening, closing.word))
            marks.push_back(noteMark(closing.start, closing.length, *note));
    }
}

Marks Proofreader::checkParagraph(const QString& paragraph, const LetterContext& context) {
    Marks marks;
    const std::vector<Token> tokens = analyzer_.analyse(paragraph);
    markRaNuki(tokens, marks);
    markDoubleHonorifics(paragraph, tokens, marks);
    markWordRules(paragraph, tokens, context, marks);
    markLetterPieces(paragraph, context, marks);

    // In order; of two marks of one kind over the same words, the earlier (then the longer) stays.
    std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) {
        return a.utf16Start != b.utf16Start ? a.utf16Start < b.utf16Start
                                            : a.utf16Length > b.utf16Length;
    });
    Marks kept;
    for (Mark& m : marks) {
        const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const Mark& k) {
            return k.kind == m.kind && m.utf16Start < k.utf16Start + k.utf16Length;
        });
        if (overlaps)
            continue;
        m.start = characterCount(paragraph, m.utf16Start);
        m.length = characterCount(paragraph, m.utf16Start + m.utf16Length) - m.start;
        kept.push_back(std::move(m));
    }
    return kept;
}

Marks Proofreader::checkLetter(const QString& letter, QDate today) {
    const LetterContext context = readLetterContext(letter, today);
    Marks marks;
    qsizetype begin = 0, characters = 0;
    while (begin <= letter.size()) {
        qsizetype end = letter.indexOf(u'\n', begin);
        if (end < 0)
            end = letter.size();
        const QString paragraph = letter.mid(begin, end - begin);
        for (Mark& m : checkParagraph(paragraph, context)) {
            m.utf16Start += begin;
            m.start += characters;
            marks.push_back(std::move(m));
        }
        characters += characterCount(paragraph, paragraph.size()) + 1;
        begin = end + 1;
    }
    return marks;
}

} // namespace fumikura::proofread
