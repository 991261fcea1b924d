// Conjugation of the corrections: each conjugation type the rules meet, in the forms they use.

#include "Inflection.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using fumikura::proofread::inflect;

namespace {

// A dictionary form with its conjugation type and form, named as the analysis writes them, and the
// word inflect must give. An empty expected word means inflect gives nothing.
struct InflectionCase {
    const char* base;
    const char* type;
    const char* form;
    const char* expected;
};

// googletest calls this to name a failing case; the expected word is left out.
void PrintTo(const InflectionCase& c, std::ostream* out) {
    *out << c.base << ' ' << c.type << ' ' << c.form;
}

class InflectionTest : public ::testing::TestWithParam<InflectionCase> {};

// Each case's strings are read as UTF-8 before inflect gets them.
TEST_P(InflectionTest, conjugatesTheDictionaryForm) {
    const InflectionCase& c = GetParam();
    EXPECT_EQ(
        inflect(QString::fromUtf8(c.base), QString::fromUtf8(c.type), QString::fromUtf8(c.form)),
        QString::fromUtf8(c.expected));
}

// ラ行特殊 gives い in 連用形 (いらっしゃい), where plain ラ行 gives り. 連用タ接続 gives the sound change, as in 書い, 行っ
// and 死ん. 一段 drops its る, so 射る gives 射.
INSTANTIATE_TEST_SUITE_P(
    Forms, InflectionTest,
    ::testing::Values(InflectionCase{"おっしゃる", "五段・ラ行特殊", "連用タ接続", "おっしゃっ"},
                      InflectionCase{"いらっしゃる", "五段・ラ行特殊", "連用形", "いらっしゃい"},
                      InflectionCase{"なる", "五段・ラ行", "連用形", "なり"},
                      InflectionCase{"書く", "五段・カ行イ音便", "連用タ接続", "書い"},
                      InflectionCase{"行く", "五段・カ行促音便", "連用タ接続", "行っ"},
                      InflectionCase{"死ぬ", "五段・ナ行", "連用タ接続", "死ん"},
                      InflectionCase{"すくう", "五段・ワ行促音便", "未然形", "すくわ"},
                      InflectionCase{"話す", "五段・サ行", "連用タ接続", "話し"},
                      InflectionCase{"射る", "一段", "連用形", "射"},
                      InflectionCase{"演じる", "一段", "仮定形", "演じれ"},
                      InflectionCase{"失礼する", "サ変・スル", "連用形", "失礼し"},
                      InflectionCase{"痛い", "形容詞・アウオ段", "連用テ接続", "痛く"},
                      InflectionCase{"痛い", "形容詞・アウオ段", "連用タ接続", "痛かっ"},
                      // What it does not know gives nothing, never a wrong word.
                      InflectionCase{"来る", "カ変・来ル", "連用形", ""},
                      InflectionCase{"射る", "一段", "命令ｅ", ""}));

} // namespace
