/*
 * Holds the fixed data behind the proofreader's word checks: the table of word rules
 * (redundancies, misused idioms, and the words a condolence or wedding letter avoids), the literal
 * words that mark a letter's occasion, and the verbs of respect. Each array sits in an anonymous
 * namespace, so the four accessors at the end are the only way other files reach it. The arrays
 * and every string in them have static storage, so the returned spans stay valid for the whole run
 * and nothing is allocated or copied. Messages shared by many occasion rows are built from macros
 * that are joined to a row's own literal at compile time and undefined right after the rule table.
 */
#include "RuleTables.h"

namespace fumikura::proofread {

namespace {

// The reasons the occasion rows give, shared by their rows.
#define REPEATED_CONDOLENCE                                                                        \
    u"はお悔やみの手紙では避ける重ね言葉です。不幸が重なる・繰り返すことを思わせるためです。"
// Adjacent string literals are joined at compile time, so a row's message such as u"「再度」"
// REPEATED_WEDDING becomes a single char16_t literal. Each macro's text starts with は, which lets
// the quoted word placed before it lead the sentence. The macros must expand to a bare literal
// with no parentheses or other tokens, or the juxtaposition in the rows would no longer compile.
#define REPEATED_WEDDING u"は結婚のお祝いでは避ける重ね言葉です。再婚を思わせるためです。"
// Unlike the two repeated-word reasons, this one is usually followed by a further literal of
// advice, e.g. u"「切れる」" PARTING_WEDDING u"「いつまでも続く」などと言い換えます。", which joins into one message of
// three pieces. The 「戻る」 row splits its quoted word across two literals before the macro, which
// still joins into one string.
#define PARTING_WEDDING u"は別れや終わりを思わせるため、結婚のお祝いでは避ける忌み言葉です。"

// Each row flags its words in any inflected form, and only those words: the clean form it names
// as usual is never caught by it (「的を射る」 is not 「的を得る」, 「足をすくわれる」 not
// 「足元をすくわれる」). To add a row: the kind, the words, the correction, the message.
const WordRule kRules[] = {
    // 重複表現: the same meaning said twice. Flags the doubled phrase; not either word alone.
    {Kind::Redundancy, u"頭痛 が|は|も 痛い", u"頭が痛い",
     u"「頭痛が痛い」は「痛い」を二度言う重複表現です。「頭が痛い」か「頭痛がする」とします。"},
    {Kind::Redundancy, u"馬 から 落馬", u"落馬",
     u"「落馬」は馬から落ちることなので、「馬から落馬」は重複表現です。「落馬」だけにします。"},
    {Kind::Redundancy, u"後で|あとで 後悔", u"後悔",
     u"「後悔」は後で悔やむことなので、「後で後悔」は重複表現です。「後悔」だけにします。"},
    {Kind::Redundancy, u"後|あと で 後悔", u"後悔",
     u"「後悔」は後で悔やむことなので、「後で後悔」は重複表現です。「後悔」だけにします。"},
    {Kind::Redundancy, u"一番 最初|最後", u"{2}",
     u"「最初」「最後」はそれだけで一番のことなので、「一番」を重ねるのは重複表現です。"},
    {Kind::Redundancy, u"まず 最初|始め|初め|はじめ", u"{2}",
     u"「まず」と「最初に」は同じ意味なので重ねません。どちらか一方にします。"},
    {Kind::Redundancy, u"各 @名詞 ごと", u"{2}ごと",
     u"「各」と「ごと」は同じ意味なので重ねません。「部屋ごと」か「各部屋」のどちらかにします。"},
    {Kind::Redundancy, u"毎 @名詞 ごと", u"{2}ごと",
     u"「毎」と「ごと」は同じ意味なので重ねません。どちらか一方にします。"},
    {Kind::Redundancy, u"返事|返信|返答 を 返す", u"{1}をする",
     u"「返事を返す」は「返」を重ねた重複表現です。「返事をする」「返事を出す」とします。"},
    {Kind::Redundancy, u"違和感 を 感じる", u"違和感を覚える",
     u"「違和感を感じる」は「感」を重ねた重複表現です。「違和感を覚える」「違和感がある」とします"
     u"。"},
    {Kind::Redundancy, u"被害 を 被る|こうむる", u"被害を受ける",
     u"「被害を被る」は「被」を重ねた重複表現です。「被害を受ける」とします。"},
    {Kind::Redundancy, u"新年 明ける", u"明ける",
     u"「明けまして」は新年が明けることなので、「新年明けまして」は重複表現です。"
     u"「明けましておめでとうございます」とします。"},
    {Kind::Redundancy, u"お? 体|身体|からだ を ご? 自愛", u"ご自愛",
     u"「自愛」は自分の体を大切にすることなので、「お体をご自愛」は重複表現です。"
     u"「ご自愛ください」とします。"},
    {Kind::Redundancy, u"今 現在", u"現在",
     u"「今」と「現在」は同じ意味なので重ねません。「現在」とします。"},
    {Kind::Redundancy, u"今|現在 の 現状", u"現状",
     u"「現状」は今の状態なので、「今の現状」は重複表現です。「現状」とします。"},
    {Kind::Redundancy, u"元旦 の 朝", u"元旦",
     u"「元旦」は元日の朝のことなので、「元旦の朝」は重複表現です。「元旦」か「元日の朝」とします"
     u"。"},
    {Kind::Redundancy, u"約 @名詞,数+ @名詞,接尾? ほど|くらい|ぐらい|程度|前後|余り", u"約{2}{3}",
     u"「約」と「ほど」「くらい」は同じ意味なので重ねません。どちらか一方にします。"},
    {Kind::Redundancy, u"まだ|いまだ|いまだに|未だ|未だに 未定|未完成|未経験|未解決|未確認", u"{2}",
     u"「未」がすでに「まだ〜ない」の意味なので、「まだ未定」は重複表現です。「未定」だけにします"
     u"。"},
    {Kind::Redundancy, u"様|殿 各位", u"各位",
     u"「各位」はそれだけで敬称なので、「様」「殿」を重ねません。「保護者各位」のようにします。"},
    {Kind::Redundancy, u"各位 様|殿", u"各位",
     u"「各位」はそれだけで敬称なので、「様」「殿」を重ねません。"},
    {Kind::Redundancy, u"過半数 を 超える", u"過半数を占める",
     u"「過半数」は半数を超えることなので、「過半数を超える」は重複表現です。「過半数を占める」とし"
     u"ます。"},
    {Kind::Redundancy, u"犯罪 を 犯す", u"罪を犯す",
     u"「犯罪を犯す」は「犯」を重ねた重複表現です。「罪を犯す」とします。"},
    {Kind::Redundancy, u"挙式 を 挙げる", u"式を挙げる",
     u"「挙式を挙げる」は「挙」を重ねた重複表現です。「式を挙げる」か「挙式する」とします。"},
    {Kind::Redundancy, u"炎天下 の 下", u"炎天下",
     u"「炎天下」に「下」が入っているので、「炎天下の下」は重複表現です。「炎天下」とします。"},
    {Kind::Redundancy, u"従来 から|より", u"従来",
     u"「従来」は「前から」の意味なので、「から」を重ねません。「従来」か「以前から」とします。"},
    {Kind::Redundancy, u"古来 から|より", u"古来",
     u"「古来」は「昔から」の意味なので、「から」を重ねません。「古来」か「昔から」とします。"},
    {Kind::Redundancy, u"あらかじめ|予め 予約|予告|予定|用意", u"{2}",
     u"「予約」「予告」の「予」が「あらかじめ」の意味なので、重ねません。"},
    {Kind::Redundancy, u"必ず 必要|必須", u"{2}",
     u"「必要」の「必」が「必ず」の意味なので、「必ず必要」は重複表現です。「必要」とします。"},
    {Kind::Redundancy, u"日本 に|へ 来日", u"来日",
     u"「来日」は日本に来ることなので、「日本に来日」は重複表現です。「来日」とします。"},
    {Kind::Redundancy, u"前 に|へ 前進", u"前進",
     u"「前進」は前に進むことなので、「前に前進」は重複表現です。「前進」とします。"},
    {Kind::Redundancy, u"全て|すべて|みんな|皆 一任", u"一任",
     u"「一任」はすべてを任せることなので、「すべて一任」は重複表現です。「一任」とします。"},
    {Kind::Redundancy, u"収入 が 入る", u"収入がある",
     u"「収入が入る」は「入」を重ねた重複表現です。「収入がある」とします。"},
    {Kind::Redundancy, u"一緒 に 協力", u"協力",
     u"「協力」は一緒に力を合わせることなので、「一緒に協力」は重複表現です。"},
    {Kind::Redundancy, u"最後 の 結末", u"結末",
     u"「結末」は最後のことなので、「最後の結末」は重複表現です。「結末」とします。"},
    {Kind::Redundancy, u"一番 ベスト", u"ベスト",
     u"「ベスト」は一番よいことなので、「一番ベスト」は重複表現です。「ベスト」とします。"},
    {Kind::Redundancy, u"はっきり 明言", u"明言",
     u"「明言」ははっきり言うことなので、「はっきり明言」は重複表現です。"},
    {Kind::Redundancy, u"捺印|押印 を 押す", u"印を押す",
     u"「捺印」「押印」は印を押すことなので、「押す」を重ねません。「印を押す」「捺印する」とします"
     u"。"},
    {Kind::Redundancy, u"色 が 変色", u"変色",
     u"「変色」は色が変わることなので、「色が変色」は重複表現です。"},
    {Kind::Redundancy, u"余分 な 贅肉", u"贅肉",
     u"「贅肉」は余分な肉のことなので、「余分な贅肉」は重複表現です。"},

    // 慣用句の誤用: a mixed-up idiom. Flags the wrong wording; never the right one, which has
    // other words (射る, 返上, 島, 発する…).
    {Kind::Idiom, u"的 を 得る", u"的を射る",
     u"「的を得る」は誤りです。矢を的に当てる意味で「的を射る」とします。"
     u"（「当を得る」は正しい言い方です。）"},
    {Kind::Idiom, u"汚名 挽回", u"汚名返上",
     u"「汚名」は返すものなので「汚名返上」、取り戻すのは「名誉挽回」です。"},
    {Kind::Idiom, u"汚名 を 挽回", u"汚名を返上",
     u"「汚名」は返すものなので「汚名を返上」、取り戻すのは「名誉を挽回」です。"},
    {Kind::Idiom, u"名誉 返上", u"名誉挽回",
     u"「名誉」は取り戻すものなので「名誉挽回」、返すのは「汚名返上」です。"},
    {Kind::Idiom, u"汚名 を 晴らす", u"汚名をそそぐ",
     u"汚名は晴らすものではなく「そそぐ」ものです。「汚名をそそぐ」、または「疑いを晴らす」とします"
     u"。"},
    {Kind::Idiom, u"足元|足下|足もと|足許 を すくう", u"足をすくう",
     u"すくわれるのは「足」です。「足元をすくわれる」ではなく「足をすくわれる」とします。"},
    {Kind::Idiom, u"采配 を 振るう|ふるう", u"采配を振る",
     u"采配は振るものです。「采配を振るう」ではなく「采配を振る」とします。"},
    {Kind::Idiom, u"取り付く|取りつく|とりつく 暇|ひま", u"取り付く島",
     u"頼りにするきっかけがない意味なので「取り付く島もない」です。「暇」ではありません。"},
    {Kind::Idiom, u"押す も 押す れる ぬ|ない", u"押しも押されもせぬ",
     u"「押しも押されぬ」は二つの言い方が混ざった誤りです。「押しも押されもせぬ」とします。"},
    {Kind::Idiom, u"上 や 下 へ|に", u"上を下へ",
     u"大混乱の意味の慣用句は「上を下への大騒ぎ」です。"},
    {Kind::Idiom, u"怒り 心頭 に 達する", u"怒り心頭に発する",
     u"怒りが心の底から起こる意味で「怒り心頭に発する」とします。「達する」ではありません。"},
    {Kind::Idiom, u"雪辱 を 晴らす", u"雪辱を果たす",
     u"「雪辱」は恥をすすぐことなので「雪辱を果たす」とします。晴らすのは「恨み」や「屈辱」です。"},
    {Kind::Idiom, u"二の舞 を 踏む", u"二の舞を演じる",
     u"「二の舞を踏む」は「二の舞を演じる」と「二の足を踏む」が混ざった誤りです。"
     u"同じ失敗を繰り返す意味なら「二の舞を演じる」とします。"},
    {Kind::Idiom, u"愛想 を 振りまく|ふりまく", u"愛嬌を振りまく",
     u"振りまくのは「愛嬌」です。「愛想」は「愛想がいい」「愛想を尽かす」と使います。"},
    {Kind::Idiom, u"一同 に 会す|会する", u"一堂に会する",
     u"「一堂」は同じ場所の意味です。大勢が集まるのは「一堂に会する」です。"},
    {Kind::Idiom, u"熱 に うなされる", u"熱に浮かされる",
     u"高い熱でぼんやりするのは「熱に浮かされる」です。「うなされる」は悪い夢で苦しむことです。"},
    {Kind::Idiom, u"口先 三 寸", u"舌先三寸",
     u"口先だけで人を丸め込む意味の慣用句は「舌先三寸」です。"},
    {Kind::Idiom, u"喝 を 入れる", u"活を入れる",
     u"元気づける意味では「活を入れる」と書きます。「喝」は叱る声です。"},
    {Kind::Idiom, u"明るみ に なる", u"明るみに出る",
     u"隠れていたことが知られる意味で「明るみに出る」とします。"},
    {Kind::Idiom, u"=五里夢中", u"五里霧中",
     u"「五里霧中」は深い霧の中にいるように見通しが立たないことで、「夢中」ではありません。"},
    {Kind::Idiom, u"=自我自賛", u"自画自賛", u"自分で描いた絵をほめる意味なので「自画自賛」です。"},
    {Kind::Idiom, u"=危機一発", u"危機一髪",
     u"髪の毛一本ほどの差で危ない意味なので「危機一髪」です。"},
    {Kind::Idiom, u"=絶対絶命", u"絶体絶命", u"体も命も窮まる意味なので「絶体絶命」と書きます。"},
    {Kind::Idiom, u"=短刀直入", u"単刀直入",
     u"一人で刀を持って切り込む意味なので「単刀直入」と書きます。"},
    {Kind::Idiom, u"=心機一点", u"心機一転",
     u"気持ちがすっかり変わる意味なので「心機一転」と書きます。"},
    {Kind::Idiom, u"=責任転換", u"責任転嫁",
     u"責任を他人になすりつける意味なので「責任転嫁」と書きます。"},
    {Kind::Idiom, u"=厚顔無知", u"厚顔無恥",
     u"あつかましく恥を知らない意味なので「厚顔無恥」と書きます。"},
    {Kind::Idiom, u"=意味深重", u"意味深長", u"奥深い意味がある意味なので「意味深長」と書きます。"},
    {Kind::Idiom, u"=言語同断", u"言語道断",
     u"言葉で言い表せないほどひどい意味なので「言語道断」と書きます。"},
    {Kind::Idiom, u"=異句同音", u"異口同音",
     u"多くの人が同じことを言う意味なので「異口同音」と書きます。"},
    {Kind::Idiom, u"=天地天命", u"天地神明",
     u"天地の神々に誓う意味なので「天地神明に誓って」とします。"},
    {Kind::Idiom, u"公算 が 強い", u"公算が大きい",
     u"見込みの大きさを言うので「公算が大きい」とします。"},
    {Kind::Idiom, u"白羽 の 矢 が 当たる", u"白羽の矢が立つ",
     u"選ばれる意味の慣用句は「白羽の矢が立つ」です。"},
    {Kind::Idiom, u"念頭 に 入れる", u"念頭に置く",
     u"心にとめておく意味で「念頭に置く」とします。「頭に入れる」と混ざった誤りです。"},
    {Kind::Idiom, u"合いの手 を 打つ", u"合いの手を入れる",
     u"「合いの手」は入れるものです。「相づちを打つ」と混ざった誤りです。"},
    {Kind::Idiom, u"食指 を そそる", u"食指が動く",
     u"「食指が動く」と「食欲をそそる」が混ざった誤りです。"},
    {Kind::Idiom, u"心血 を 傾ける", u"心血を注ぐ", u"全力を尽くす意味で「心血を注ぐ」とします。"},
    {Kind::Idiom, u"腹 を 据えかねる", u"腹に据えかねる",
     u"怒りをこらえきれない意味で「腹に据えかねる」とします。"},
    {Kind::Idiom, u"印籠 を 渡す", u"引導を渡す",
     u"最終的な宣告をする意味の慣用句は「引導を渡す」です。"},
    {Kind::Idiom, u"間髪 を 移す", u"間髪を入れ",
     u"すぐに、の意味の慣用句は「間髪を入れず」です。"},
    {Kind::Idiom, u"眉 を しかめる", u"眉をひそめる",
     u"不快を表すのは「眉をひそめる」か「顔をしかめる」です。"},
    {Kind::Idiom, u"苦渋 を なめる|舐める|嘗める", u"苦汁をなめる",
     u"つらい経験をする意味で「苦汁をなめる」と書きます。「苦渋」は「苦渋の決断」と使います。"},
    {Kind::Idiom, u"苦汁 の 決断|選択", u"苦渋の{3}",
     u"苦しみ悩んだ末の決断は「苦渋の決断」と書きます。「苦汁」は「苦汁をなめる」と使います。"},
    {Kind::Idiom, u"物議 を 呼ぶ|起こす", u"物議を醸す",
     u"世間の議論を引き起こす意味の慣用句は「物議を醸す」です。"},
    {Kind::Idiom, u"論議 を 醸す", u"物議を醸す",
     u"世間の議論を引き起こす意味の慣用句は「物議を醸す」です。"},
    {Kind::Idiom, u"薄皮 を 剥ぐ|はぐ", u"薄紙を剥ぐ",
     u"少しずつよくなる意味の慣用句は「薄紙を剥ぐよう」です。"},
    {Kind::Idiom, u"目鼻 が 利く", u"目端が利く",
     u"機転がきく意味の慣用句は「目端が利く」です。「目鼻がつく」と混ざった誤りです。"},
    {Kind::Idiom, u"一つ|ひとつ 返事", u"二つ返事",
     u"すぐに快く引き受ける意味の慣用句は「二つ返事」です。"},
    {Kind::Idiom, u"期待 倒れ", u"期待外れ",
     u"期待どおりでない意味では「期待外れ」とします。「倒れ」は「看板倒れ」と使います。"},
    {Kind::Idiom, u"寸暇 を 惜しむ ず", u"寸暇を惜しんで",
     u"わずかな時間も惜しんで励む意味で「寸暇を惜しんで」とします。「惜しまず」では逆の意味です。"},

    // Letters of condolence: repeated words (不幸が重なる), 追って, and direct words for death.
    // Only in a letter of condolence; 「ますますご清祥」 elsewhere is never caught.
    {Kind::Condolence, u"重ね重ね|重ね々", u"心より", u"「重ね重ね」" REPEATED_CONDOLENCE},
    {Kind::Condolence, u"重ねる@動詞 て", u"", u"「重ねて」" REPEATED_CONDOLENCE},
    {Kind::Condolence, u"重々", u"十分", u"「重々」" REPEATED_CONDOLENCE},
    {Kind::Condolence, u"くれぐれも", u"どうか", u"「くれぐれも」" REPEATED_CONDOLENCE},
    {Kind::Condolence, u"たびたび|度々", u"よく", u"「たびたび」" REPEATED_CONDOLENCE},
    {Kind::Condolence, u"しばしば", u"よく", u"「しばしば」" REPEATED_CONDOLENCE},
    {Kind::Condolence, u"再び", u"", u"「再び」" REPEATED_CONDOLENCE},
    {Kind::Condolence, u"再三", u"", u"「再三」" REPEATED_CONDOLENCE},
    {Kind::Condolence, u"再度", u"改めて", u"「再度」" REPEATED_CONDOLENCE},
    {Kind::Condolence, u"ますます|益々", u"いっそう", u"「ますます」" REPEATED_CONDOLENCE},
    {Kind::Condolence, u"いよいよ|愈々", u"いっそう", u"「いよいよ」" REPEATED_CONDOLENCE},
    {Kind::Condolence, u"次々|次次|つぎつぎ と?", u"", u"「次々」" REPEATED_CONDOLENCE},
    {Kind::Condolence, u"返す返す|返す返すも|かえすがえす|かえすがえすも", u"誠に",
     u"「返す返す」" REPEATED_CONDOLENCE},
    {Kind::Condolence, u"重なる@動詞", u"",
     u"「重なる」は不幸が重なることを思わせるため、お悔やみの手紙では避けます。"},
    {Kind::Condolence, u"繰り返す@動詞", u"",
     u"「繰り返す」は不幸が繰り返すことを思わせるため、お悔やみの手紙では避けます。"},
    {Kind::Condolence, u"引き続き|引続き|続いて", u"",
     u"「引き続き」「続いて」は不幸が続くことを思わせるため、お悔やみの手紙では避けます。"},
    {Kind::Condolence, u"追って", u"後日",
     u"「追って」は後を追う（不幸が続く）ことを思わせるため、お悔やみの手紙では避けます。"
     u"「後日」などとします。"},
    {Kind::Condolence, u"浮かぶ れる ない", u"",
     u"「浮かばれない」は成仏できないことを思わせるため、お悔やみの手紙では避けます。"},
    {Kind::Condolence, u"死ぬ@動詞", u"亡くなる",
     u"お悔やみの手紙では「死ぬ」と直接言わず、「亡くなる」「ご逝去」とします。"},
    {Kind::Condolence, u"死亡|死去", u"ご逝去",
     u"お悔やみの手紙では「死亡」「死去」と直接言わず、「ご逝去」「お亡くなりになる」とします。"},
    {Kind::Condolence, u"急死", u"急逝",
     u"お悔やみの手紙では「急死」と直接言わず、「急逝」「突然のご逝去」とします。"},
    {Kind::Condolence, u"病死|事故死|死@名詞", u"ご逝去",
     u"お悔やみの手紙では「死」と直接言わず、「ご逝去」「お亡くなりになる」とします。"},
    {Kind::Condolence, u"生きる@動詞 て い|いる 頃|ころ|時|とき|うち", u"お元気だった頃",
     u"お悔やみの手紙では「生きていた頃」と言わず、「ご生前」「お元気だった頃」とします。"},
    {Kind::Condolence, u"生きる@動詞", u"",
     u"お悔やみの手紙では「生きる」「生きていた」と直接言わず、「ご生前」「お元気なころ」とします"
     u"。"},
    {Kind::Condolence, u"存命 中?", u"ご生前",
     u"お悔やみの手紙では「存命中」と言わず、「ご生前」とします。"},

    // Wedding congratulations: words of parting and ending, and repeated words (再婚).
    // Only in a wedding congratulation; 「駅で別れる」 elsewhere is never caught.
    {Kind::Wedding, u"切れる@動詞", u"",
     u"「切れる」" PARTING_WEDDING u"「いつまでも続く」などと言い換えます。"},
    {Kind::Wedding, u"切る@動詞", u"",
     u"「切る」" PARTING_WEDDING u"ケーキなら「入刀」と言います。"},
    {Kind::Wedding, u"別れる@動詞|別れ@名詞", u"",
     u"「別れる」" PARTING_WEDDING u"「お会いしてから」などと言い換えます。"},
    {Kind::Wedding, u"離れる@動詞", u"",
     u"「離れる」" PARTING_WEDDING u"「遠くにいても」などと言い換えます。"},
    {Kind::Wedding, u"終わる@動詞", u"お開きになる",
     u"「終わる」" PARTING_WEDDING u"披露宴なら「お開きになる」と言います。"},
    {Kind::Wedding, u"終える@動詞", u"",
     u"「終える」" PARTING_WEDDING u"「お開き」などと言い換えます。"},
    {Kind::Wedding, u"終わり@名詞|閉会", u"お開き",
     u"「終わり」" PARTING_WEDDING u"「お開き」と言います。"},
    {Kind::Wedding, u"戻る@動詞", u"",
     u"「戻る"
     u"」" PARTING_WEDDING u"（実家に戻る＝出戻りを思わせます。）「遊びに来る」などと言い換えます"
     u"。"},
    {Kind::Wedding, u"戻す@動詞", u"", u"「戻す」" PARTING_WEDDING},
    {Kind::Wedding, u"帰る@動詞", u"失礼する",
     u"「帰る」" PARTING_WEDDING u"「失礼する」「おいとまする」と言います。"},
    {Kind::Wedding, u"去る@動詞", u"",
     u"「去る」" PARTING_WEDDING u"「旅立つ」などと言い換えます。"},
    {Kind::Wedding, u"冷える@動詞|冷める@動詞", u"",
     u"「冷える」「冷める」" PARTING_WEDDING u"「変わらない」などと言い換えます。"},
    {Kind::Wedding, u"壊れる@動詞|壊す@動詞", u"", u"「壊れる」" PARTING_WEDDING},
    {Kind::Wedding, u"破れる@動詞|破る@動詞", u"",
     u"「破れる」" PARTING_WEDDING u"「かなう」などと言い換えます。"},
    {Kind::Wedding, u"割れる@動詞|割る@動詞", u"", u"「割れる」" PARTING_WEDDING},
    {Kind::Wedding, u"欠ける@動詞", u"", u"「欠ける」" PARTING_WEDDING},
    {Kind::Wedding, u"消える@動詞", u"", u"「消える」" PARTING_WEDDING},
    {Kind::Wedding, u"飽きる@動詞", u"", u"「飽きる」" PARTING_WEDDING},
    {Kind::Wedding, u"去年", u"昨年", u"「去年」の「去」" PARTING_WEDDING u"「昨年」と言います。"},
    {Kind::Wedding, u"重ね重ね", u"心より", u"「重ね重ね」" REPEATED_WEDDING},
    {Kind::Wedding, u"重ねる@動詞 て", u"", u"「重ねて」" REPEATED_WEDDING},
    {Kind::Wedding, u"重々", u"十分", u"「重々」" REPEATED_WEDDING},
    {Kind::Wedding, u"くれぐれも", u"どうか", u"「くれぐれも」" REPEATED_WEDDING},
    {Kind::Wedding, u"たびたび|度々", u"よく", u"「たびたび」" REPEATED_WEDDING},
    {Kind::Wedding, u"しばしば", u"よく", u"「しばしば」" REPEATED_WEDDING},
    {Kind::Wedding, u"再び", u"", u"「再び」" REPEATED_WEDDING u"「また」などと言い換えます。"},
    {Kind::Wedding, u"再三", u"", u"「再三」" REPEATED_WEDDING},
    {Kind::Wedding, u"再度", u"改めて", u"「再度」" REPEATED_WEDDING},
    {Kind::Wedding, u"返す返す|返す返すも|かえすがえす|かえすがえすも", u"誠に",
     u"「返す返す」" REPEATED_WEDDING},
    {Kind::Wedding, u"繰り返す@動詞", u"", u"「繰り返す」" REPEATED_WEDDING},
};

#undef REPEATED_CONDOLENCE
#undef REPEATED_WEDDING
#undef PARTING_WEDDING

// Found as written anywhere in the letter. To add one: a word that only such a letter uses.
const char16_t* const kCondolenceWords[] = {
    u"逝去",   u"悔やみ", u"冥福", u"訃報",   u"哀悼",   u"弔問", u"弔意",
    u"永眠",   u"愁傷",   u"霊前", u"御仏前", u"ご仏前", u"香典", u"告別式",
    u"お通夜", u"葬儀",   u"他界", u"急逝",   u"ご不幸", u"悲報", u"お力落とし",
};
// The words that make a letter a wedding congratulation. Like the condolence words, they are found
// as written, so a longer word containing one also counts: ご結婚 contains 結婚, and 華燭の典 contains 華燭.
// A form that changes the written stem is not covered by its dictionary form, though: 嫁がれる does
// not contain 嫁ぐ, which is why 嫁がれ has its own entry.
const char16_t* const kWeddingWords[] = {
    u"結婚", u"成婚", u"華燭", u"披露宴", u"新郎", u"新婦",
    u"婚礼", u"挙式", u"祝言", u"ご婚約", u"嫁ぐ", u"嫁がれ",
};

// All entries are dictionary forms, and a kana spelling and a kanji spelling are listed separately
// (おっしゃる beside 仰る, なさる beside 為さる, 召し上がる beside 召しあがる). Each spelling that should be recognised
// therefore needs its own entry.
const char16_t* const kRespectVerbs[] = {
    u"おっしゃる", u"仰る",   u"いらっしゃる", u"召し上がる", u"召しあがる",
    u"なさる",     u"為さる", u"くださる",     u"下さる",
};

} // namespace

// Returns a read-only, dynamic-extent view of the whole rule table, in the order the rows are
// written. Every pointer field in a row points at a string literal, so a WordRule or a pointer
// taken from it may be kept for the life of the program.
std::span<const WordRule> wordRules() {
    // The array converts to a span without copying, and its size is deduced from the initializer.
    // A new row in kRules is therefore picked up here with no other change.
    return kRules;
}
// The condolence markers as a span of const pointers. Each element is a null-terminated char16_t
// literal, and neither the pointers nor the characters can be changed through the span.
std::span<const char16_t* const> condolenceWords() {
    // The span's size is the array's deduced size, so adding a word to kCondolenceWords needs no
    // change here.
    return kCondolenceWords;
}
// The wedding markers as a span of const pointers to null-terminated char16_t literals, in the
// order they are listed in kWeddingWords.
std::span<const char16_t* const> weddingWords() {
    // The conversion views the static array directly, so every call returns a view of the same
    // storage.
    return kWeddingWords;
}
// The verbs of respect as a span of const pointers to null-terminated char16_t literals. Every
// element is one spelling of one verb in dictionary form.
std::span<const char16_t* const> respectVerbs() {
    // The span views kRespectVerbs in place; its length follows the array's initializer, so adding
    // a verb needs no change here.
    return kRespectVerbs;
}

} // namespace fumikura::proofread
