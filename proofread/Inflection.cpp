/*
 * Conjugates a dictionary-form verb or adjective into an IPADIC conjugated form. inflect
 * dispatches on the type's prefix to a helper for 五段, 一段, サ変 (する) or 形容詞. Each helper keeps the
 * stem and swaps the ending: the last kana, or two for する. Unknown types and unknown forms give an
 * empty string.
 */
#include "Inflection.h"

namespace fumikura::proofread {

namespace {

// The a, i, e and o sounds of each godan ending (う-row verbs take わ in 未然形).
struct GodanRow {
    // One kana per vowel row: the dictionary ending and its a, i, e and o counterparts.
    char16_t u, a, i, e, o;
};
constexpr GodanRow kRows[] = {
    {u'く', u'か', u'き', u'け', u'こ'}, {u'ぐ', u'が', u'ぎ', u'げ', u'ご'},
    {u'す', u'さ', u'し', u'せ', u'そ'}, {u'つ', u'た', u'ち', u'て', u'と'},
    {u'ぬ', u'な', u'に', u'ね', u'の'}, {u'ぶ', u'ば', u'び', u'べ', u'ぼ'},
    {u'む', u'ま', u'み', u'め', u'も'}, {u'る', u'ら', u'り', u'れ', u'ろ'},
    {u'う', u'わ', u'い', u'え', u'お'},
};

// The row is picked by the base's last kana; a base ending in any other character gives empty.
QString godan(const QString& base, const QString& type, const QString& form) {
    const QString stem = base.left(base.size() - 1);
    const char16_t last = base.back().unicode();
    const GodanRow* row = nullptr;
    for (const GodanRow& r : kRows)
        if (r.u == last)
            row = &r;
    if (!row)
        return {};
    // 特殊 verbs take い where other verbs take their i-row kana: おっしゃる → おっしゃい in 連用形 and 命令ｉ.
    const bool special = type.endsWith(u"特殊"); // いらっしゃる, なさる, くださる, おっしゃる
    if (form == u"基本形" || form == u"体言接続")
        return base;
    if (form == u"未然形")
        return stem + row->a;
    if (form == u"未然ウ接続")
        return stem + row->o;
    if (form == u"連用形" || form == u"命令ｉ")
        return stem + (special ? u'い' : row->i);
    if (form == u"仮定形" || form == u"命令ｅ")
        return stem + row->e;
    // Euphonic stem before た and て. 書く (イ音便) and 泳ぐ take い, ウ音便 types take う, 話す takes し, 読む, 死ぬ
    // and 遊ぶ take ん, and the rest (帰る, 待つ, 買う) take っ.
    if (form == u"連用タ接続") {
        if (type.contains(u"イ音便") || row->u == u'ぐ')
            return stem + u'い';
        if (type.contains(u"ウ音便"))
            return stem + u'う';
        if (row->u == u'す')
            return stem + u'し';
        if (row->u == u'ぬ' || row->u == u'ぶ' || row->u == u'む')
            return stem + u'ん';
        return stem + u'っ';
    }
    return {};
}

// 一段 verbs drop る: 見る → 見 (未然形, 連用形), 見よ, 見れ, 見ろ.
QString ichidan(const QString& base, const QString& form) {
    const QString stem = base.left(base.size() - 1);
    if (form == u"基本形" || form == u"体言接続")
        return base;
    if (form == u"未然形" || form == u"連用形" || form == u"連用タ接続")
        return stem;
    if (form == u"未然ウ接続" || form == u"命令ｙｏ")
        return stem + u'よ';
    if (form == u"仮定形")
        return stem + u'れ';
    if (form == u"命令ｒｏ")
        return stem + u'ろ';
    return {};
}

QString suru(const QString& base, const QString& form) {
    // For example, 連用形 gives 失礼し, 未然レル接続 gives 失礼さ and 仮定形 gives 失礼すれ.
    const QString stem = base.left(base.size() - 2); // 「失礼する」 → 「失礼」
    if (form == u"基本形" || form == u"体言接続")
        return base;
    if (form == u"連用形" || form == u"連用タ接続" || form == u"未然形")
        return stem + u'し';
    if (form == u"未然レル接続")
        return stem + u'さ';
    if (form == u"未然ヌ接続")
        return stem + u'せ';
    if (form == u"仮定形")
        return stem + QStringLiteral("すれ");
    return {};
}

// Adjectives drop い: 高い → 高く, 高かっ, 高けれ, 高かろ, 高から, 高き, and the bare stem 高 before がる.
QString adjective(const QString& base, const QString& form) {
    const QString stem = base.left(base.size() - 1);
    if (form == u"基本形")
        return base;
    if (form == u"連用テ接続")
        return stem + u'く';
    if (form == u"連用タ接続")
        return stem + QStringLiteral("かっ");
    if (form == u"仮定形")
        return stem + QStringLiteral("けれ");
    if (form == u"未然ウ接続")
        return stem + QStringLiteral("かろ");
    if (form == u"未然ヌ接続")
        return stem + QStringLiteral("から");
    if (form == u"体言接続")
        return stem + u'き';
    if (form == u"ガル接続")
        return stem;
    return {};
}

} // namespace

QString inflect(const QString& base, const QString& type, const QString& form) {
    // A base shorter than two units has no stem to keep, so nothing is conjugated.
    if (base.size() < 2)
        return {};
    if (type.startsWith(u"五段"))
        return godan(base, type, form);
    if (type.startsWith(u"一段"))
        return ichidan(base, form);
    // Only する verbs go to suru(), whose stem cut assumes the two-kana ending; カ変 verbs and any
    // other type fall through to empty.
    if (type.startsWith(u"サ変") && base.endsWith(u"する"))
        return suru(base, form);
    if (type.startsWith(u"形容詞") && base.endsWith(u'い'))
        return adjective(base, form);
    return {};
}

} // namespace fumikura::proofread
