#include "PhraseTables.h"

#include <string_view>

namespace fumikura {
namespace {

// Every phrase of the wizard lives here. Punctuation is full-width, as it is in a handwritten
// letter; the ideographic spaces (U+3000) are written as escapes so that they stay visible.

constexpr std::u16string_view kOpeningWords[] = {
    u"拝啓",
    u"初めてお手紙を差し上げますことをお許し下さい",
    u"謹啓",
    u"前略",
    u"急啓",
    u"拝復",
    u"一筆申し上げます",
    u"こんにちは",
    u"やっほー",
};

// From the new year to the onset of winter, then one casual greeting.
constexpr std::u16string_view kSeasonalGreetings[] = {
    u"新春とは申しながらまだ堪えがたい寒さが続きますが。",
    u"梅のつぼみもふくらみ。",
    u"日増しに暖かくなってまいりましたが。",
    u"桜花もすっかり咲きそろいましたが。",
    u"若葉かおるころとなりましたが。",
    u"爽やかな初夏を迎え。",
    u"蝉の声に更に暑さを覚え。",
    u"立秋とは名ばかりの暑さ続き。",
    u"さわやかな好季節をむかえ。",
    u"冷気は日増しに加わり。",
    u"追々寒さに向かいますが。",
    u"めっきり寒くなり。",
    u"元気？",
};

constexpr std::u16string_view kInquiries[] = {
    u"みなさまにはお変わりなくお過ごしのことと思います。",
    u"みなさまお変わりありませんか。",
    u"みなさまはいかがお過ごしでしょうか。",
};

constexpr std::u16string_view kWritersNews[] = {
    u"こちらも元気に暮らしておりますので、ご安心ください。",
    u"おかげさまでこちらも元気です。",
    u"こちらも家族一同元気に暮らしておりますのでご安心ください。",
    u"私は元気！",
    u"こっちは元気だよ。",
};

constexpr std::u16string_view kTransitions[] = {
    u"さて、",
    u"実は、",
    u"さっそくですが、",
};

// The first sentence carries ten ideographic spaces of its own, which push the closing word that
// follows it further to the right of the line.
constexpr std::u16string_view kClosingSentences[] = {
    u"みなさまの御健勝と御多幸をお祈り致しまして略儀ながら書中をもってごあいさつ申し上げます。"
    u"\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000",
    u"今後ともよろしくお願い申し上げます。",
    u"みなさまのお体大切にくれぐれもご自愛くださいますようお祈り申し上げます。",
};

constexpr std::u16string_view kClosingWords[] = {
    u"敬具",
    u"敬白",
    u"謹言",
    u"草々",
    u"不一",
    u"拝答",
    u"お返事まで\u3000ごめん下さいませではまた",
    u"さようなら",
    u"ばいばい",
};

constexpr std::u16string_view kHonorifics[] = {
    u"様", u"君", u"ちゃん", u"さん", u"御中",
};

template <std::size_t N> QStringList toList(const std::u16string_view (&items)[N]) {
    QStringList list;
    list.reserve(qsizetype(N));
    for (std::u16string_view item : items)
        list.append(QString::fromUtf16(item.data(), qsizetype(item.size())));
    return list;
}

} // namespace

QStringList phrases(PhraseTable table) {
    switch (table) {
    case PhraseTable::OpeningWords:
        return toList(kOpeningWords);
    case PhraseTable::SeasonalGreetings:
        return toList(kSeasonalGreetings);
    case PhraseTable::Inquiries:
        return toList(kInquiries);
    case PhraseTable::WritersNews:
        return toList(kWritersNews);
    case PhraseTable::Transitions:
        return toList(kTransitions);
    case PhraseTable::ClosingSentences:
        return toList(kClosingSentences);
    case PhraseTable::ClosingWords:
        return toList(kClosingWords);
    case PhraseTable::Honorifics:
        return toList(kHonorifics);
    }
    return {};
}

} // namespace fumikura
