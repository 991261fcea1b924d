/*
 * Exercises the parser that turns a typed recipient field into addresses, display names and
 * trailing header text, and the helpers built on the same splitting: recipientAt finds the span
 * around a cursor, correctedRecipientText and correctedSenderText repair full-width or
 * space-broken addresses, addressProblem checks envelope addresses, and parseSender reads the
 * sender. Each test walks a table of cases under SCOPED_TRACE, so a failure names its input.
 * Errors are matched by substring in Japanese text, so most tests check that a message names the
 * offending piece and its reason, not its full wording.
 */
#include "Recipients.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace fumikura::smtp {
namespace {

using Addresses = std::vector<std::string>;

TEST(Recipients, splitsAtCommasSemicolonsAndWhiteSpaceOfBothWidths) {
    const struct {
        const char* text;
        Addresses addresses;
    } cases[] = {
        {"taro@example.jp", {"taro@example.jp"}},
        {"a@example.jp,b@example.jp; c@example.jp  d@example.jp",
         {"a@example.jp", "b@example.jp", "c@example.jp", "d@example.jp"}},
        {" a@example.jp\r\nb@example.jp\n", {"a@example.jp", "b@example.jp"}},
        // full-width comma, ideographic comma and space, full-width semicolon
        {"a@example.jp，b@example.jp、c@example.jp　d@example.jp；e@example.jp",
         {"a@example.jp", "b@example.jp", "c@example.jp", "d@example.jp", "e@example.jp"}},
        {"a@example.jp, A@Example.JP, b@example.jp", {"a@example.jp", "b@example.jp"}},
        {"taro..yamada.@docomo.ne.jp", {"taro..yamada.@docomo.ne.jp"}},
        {"o'brien+tag@mail-1.example.co.jp", {"o'brien+tag@mail-1.example.co.jp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome<RecipientList> parsed = parseRecipients(c.text);
        // ASSERT ends the whole test, not only this case, before the dereferences below could read
        // a failed Outcome; the stream prints the parser's message.
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(parsed->addresses, c.addresses);
        // Without a tab the extra header text stays empty, even when the input ends in CR LF or
        // LF.
        EXPECT_EQ(parsed->extraHeaderText, "");
    }
}

// Only the first tab ends the address list; everything after it, later tabs included, is kept
// verbatim, here ">Message-ID: 12345\tmore".
TEST(Recipients, cutsTheExtraHeaderTextAtTheFirstTab) {
    const Outcome<RecipientList> parsed =
        parseRecipients("a@example.jp b@example.jp\t>Message-ID: 12345\tmore");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->addresses, (Addresses{"a@example.jp", "b@example.jp"}));
    EXPECT_EQ(parsed->extraHeaderText, ">Message-ID: 12345\tmore");
}

// The named text includes the corner brackets the message puts round an address. The control byte
// 0x01 is expected to appear as the visible symbol U+2401, so the message never carries the raw
// byte.
TEST(Recipients, refusesBadAddressesNamingThem) {
    const struct {
        const char* text;
        const char* named; // how the error names the address
        const char* why;
    } cases[] = {
        {"a@example.jp b@example.jp>", "「b@example.jp>」", "「<」「>」"},
        {"taro.example.jp", "「taro.example.jp」", "「@」がない"},
        {"@example.jp", "「@example.jp」", "前が空"},
        {"taro@", "「taro@」", "後ろ（ドメイン名）が空"},
        {"taro@@example.jp", "「taro@@example.jp」", "二つ以上"},
        {"taro＠example.jp", "「taro＠example.jp」", "全角"},
        {"たろう@example.jp", "「たろう@example.jp」", "全角"},
        {"taro@exa_mple.jp", "「taro@exa_mple.jp」", "ドメイン名として正しくありません"},
        {"ta(ro@example.jp", "「ta(ro@example.jp」", "使えない文字「(」"},
        {"ta\x01ro@example.jp", "「ta␁ro@example.jp」", "制御文字"},
        {"\t>Message-ID: 12345", "", "入力されていません"},
        {" , ; ", "", "入力されていません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome<RecipientList> parsed = parseRecipients(c.text);
        ASSERT_FALSE(parsed.ok());
        // find of an empty string returns 0, so the last two cases, with nothing to name, check
        // only the reason.
        EXPECT_NE(parsed.error().find(c.named), std::string::npos) << parsed.error();
        EXPECT_NE(parsed.error().find(c.why), std::string::npos) << parsed.error();
    }
}

// What mail programs copy: "name <address>", the name in quotes where it holds commas or quotes.
TEST(Recipients, takesDisplayNamesBeforeAddressesInBrackets) {
    using Names = std::vector<std::string>;
    // names runs parallel to addresses, empty where none was typed. A full-width space inside a
    // name becomes an ASCII space, quotes and backslash escapes are removed, and encoded words are
    // kept as typed. A later duplicate address is dropped with its name, so the last case keeps
    // only the first, empty, name.
    const struct {
        const char* text;
        Addresses addresses;
        Names names;
    } cases[] = {
        {"山田花子 <hanako@example.jp>", {"hanako@example.jp"}, {"山田花子"}},
        {"山田　花子<hanako@example.jp>；taro@example.jp",
         {"hanako@example.jp", "taro@example.jp"},
         {"山田 花子", ""}},
        {"\"Yamada, Taro\" <taro@example.jp>, hanako@example.jp",
         {"taro@example.jp", "hanako@example.jp"},
         {"Yamada, Taro", ""}},
        {"\"A \\\"quoted\\\" name\" < q@example.jp >", {"q@example.jp"}, {"A \"quoted\" name"}},
        {"taro@example.jp 山田 花子 <hanako@example.jp> jiro@example.jp",
         {"taro@example.jp", "hanako@example.jp", "jiro@example.jp"},
         {"", "山田 花子", ""}},
        {"=?UTF-8?B?5bGx?= <x@example.jp>", {"x@example.jp"}, {"=?UTF-8?B?5bGx?="}},
        {"\"hanako@example.jp\" <hanako@example.jp>", {"hanako@example.jp"}, {"hanako@example.jp"}},
        {"<hanako@example.jp>, 花子 <HANAKO@example.jp>", {"hanako@example.jp"}, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome<RecipientList> parsed = parseRecipients(c.text);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(parsed->addresses, c.addresses);
        EXPECT_EQ(parsed->displayNames, c.names);
    }
}

// Nothing in a name may reach the header as a line of its own or as another address.
TEST(Recipients, refusesNamesThatCouldInjectOrAreCutOff) {
    // A quoted name holding CR LF fails as a control character. An unquoted one fails because the
    // line break splits it, and the fragment before it, 「Evil」, is named as a bad address. The
    // same split makes "Bcc:" after a bracketed address fail on its own.
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"\"Evil\r\nBcc: victim@example.jp\" <a@example.jp>", "制御文字"},
        {"Evil\r\nBcc: victim@example.jp <a@example.jp>", "「Evil」"},
        {"山田 <hanako@example.jp>\r\nBcc: victim@example.jp", "「Bcc:」"},
        {"Ta\x01ro <a@example.jp>", "制御文字"},
        {"山田 <hanako@example.jp", "「>」がありません"},
        {"\"山田 <hanako@example.jp>", "「\"」が閉じていません"},
        {"山田花子, <hanako@example.jp>", "「山田花子」"},
        {"山田 <>", "「@」がない"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome<RecipientList> parsed = parseRecipients(c.text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.error().find(c.why), std::string::npos) << parsed.error();
    }
}

// A refused address is named with all of the recipient it belongs to, as the user typed it, so
// that a stray word is recognised: never only the fragment that failed.
TEST(Recipients, namesTheWholeRecipientThatHoldsARefusedAddress) {
    const struct {
        const char* text;
        const char* named;
    } cases[] = {
        {"hanako@example.jp件名", "宛先「hanako@example.jp件名」は"},
        {"a@example.jp, 山田 花子 hanako@example.jp",
         "宛先「山田 花子 hanako@example.jp」を読み取れません。そのうち「山田」は"},
        {"hanako @example.jp", "宛先「hanako @example.jp」を読み取れません。そのうち「hanako」は"},
        {"a@example.jp; b@　", "宛先「b@」は"},
        {"\"Yamada, Taro\" <taro@exa_mple.jp>, b@example.jp",
         "宛先「\"Yamada, Taro\" "
         "<taro@exa_mple.jp>」を読み取れません。そのうち「taro@exa_mple.jp」は"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome<RecipientList> parsed = parseRecipients(c.text);
        ASSERT_FALSE(parsed.ok());
        // Position 0 requires the message to start with the whole quoted recipient, followed by
        // the failing piece. In the fourth case the trailing ideographic space acts as a
        // separator, so the recipient named is 「b@」 without it.
        EXPECT_EQ(parsed.error().find(c.named), 0u) << parsed.error();
    }
}

// The recipient the cursor is in, as the list is parted for the send: the completion replaces
// exactly that one.
TEST(Recipients, findsTheRecipientAroundAPosition) {
    const struct {
        std::string_view text;
        std::size_t pos;
        std::string_view recipient;
    } cases[] = {
        {"hanako@example.jp", 3, "hanako@example.jp"},
        {"a@example.jp, han", 17, " han"},
        {"a@example.jp, han", 12, "a@example.jp"},
        // A comma inside a quoted name or in brackets parts nothing.
        {"\"Yamada, Taro\" <taro@example.jp>, ya", 9, "\"Yamada, Taro\" <taro@example.jp>"},
        {"\"Yamada, Taro\" <taro@example.jp>, ya", 37, " ya"},
        {"\"a\\\"b, c\" <x@y.jp>", 8, "\"a\\\"b, c\" <x@y.jp>"},
        // The full-width separators part it as the send does.
        {"a@example.jp、はな", 18, "はな"},
        {"a@example.jp；b@example.jp\t>Message-ID: 12345", 40, "b@example.jp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TextSpan span = recipientAt(c.text, c.pos);
        EXPECT_EQ(c.text.substr(span.begin, span.end - span.begin), c.recipient);
    }
}

// What an input method's full-width mode or a hurried hand typed, offered in the form meant;
// names and what already parses are left alone.
TEST(Recipients, correctsAddressesTypedInFullWidthOrWithStraySpaces) {
    // corrected is nullopt when nothing would change, or when the fix would still leave something
    // unparsable: a kana local part, a name with no @, a lone @b.jp, or a second recipient that is
    // only a name. Names, a quoted name's contents, separators, a trailing full-width space and
    // the text after the tab stay as typed.
    const struct {
        const char* typed;
        std::optional<std::string> corrected;
    } cases[] = {
        {"ｈａｎａｋｏ＠ｅｘａｍｐｌｅ．ｊｐ", "hanako@example.jp"},
        {"hanako＠example。jp", "hanako@example.jp"},
        {"taro－yamada＠ｅｘａｍｐｌｅ．ｎｅ．ｊｐ", "taro-yamada@example.ne.jp"},
        {"hanako @ example.jp", "hanako@example.jp"},
        {"hanako@ example.jp, jiro @example.jp", "hanako@example.jp, jiro@example.jp"},
        {"ｈａｎａｋｏ＠ｅｘａｍｐｌｅ．ｊｐ　", "hanako@example.jp　"},
        {"山田　花子 ＜ｈａｎａｋｏ＠ｅｘａｍｐｌｅ．ｊｐ＞", "山田　花子 <hanako@example.jp>"},
        {"ＹＡＭＡＤＡ <hanako @example.jp>", "ＹＡＭＡＤＡ <hanako@example.jp>"},
        {"a@example.jp、ｂ＠ｅｘａｍｐｌｅ．ｊｐ\t>Message-ID: 12345",
         "a@example.jp、b@example.jp\t>Message-ID: 12345"},
        // Nothing to correct, or nothing that a correction could make usable.
        {"hanako@example.jp", std::nullopt},
        {"hanako@example.jp　", std::nullopt},
        {"山田花子 <hanako@example.jp>", std::nullopt},
        {"\"ｈａｎａ ＠ ｘ\" <hana@example.jp>", std::nullopt},
        {"はなこ＠example.jp", std::nullopt},
        {"ｈａｎａｋｏ", std::nullopt},
        {"a@example.jp @b.jp", std::nullopt},
        {"ｈａｎａｋｏ＠ｅｘａｍｐｌｅ．ｊｐ, taro", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<std::string> corrected = correctedRecipientText(c.typed);
        EXPECT_EQ(corrected, c.corrected);
        if (corrected) {
            // Every offered correction must itself parse, so accepting an offer never leads to a
            // second refusal.
            EXPECT_TRUE(parseRecipients(*corrected).ok());
        }
    }

    // Unlike the recipient form, a sender's trailing full-width space is dropped, leaving a single
    // address; an empty sender has nothing to correct.
    const struct {
        const char* typed;
        std::optional<std::string> corrected;
    } senders[] = {
        {"ｔａｒｏ＠ｅｘａｍｐｌｅ．ｊｐ", "taro@example.jp"},
        {"taro@example.jp　", "taro@example.jp"},
        {"山田 太郎 <taro @ example.jp>", "山田 太郎 <taro@example.jp>"},
        {"taro@example.jp", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : senders) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(correctedSenderText(c.typed), c.corrected);
    }
}

// addressProblem takes one bare address as it would go into RCPT TO, so brackets, spaces, line
// breaks and a missing @ each yield a problem, while the plain address yields none.
TEST(Recipients, refusesWhatWouldBreakAnEnvelope) {
    // What must never reach RCPT TO, whatever the path into it.
    for (const char* address : {"a@example.jp\r\nDATA", "a b@example.jp", "<a@example.jp>",
                                "a@example.jp>", "a@example.jp\n", "a"}) {
        SCOPED_TRACE(address);
        EXPECT_TRUE(addressProblem(address).has_value());
    }
    EXPECT_FALSE(addressProblem("a@example.jp").has_value());
}

// parseSender trims surrounding spaces, accepts brackets without a name, and unquotes a name that
// holds a comma.
TEST(Sender, takesABareAddressOrANameWithTheAddressInBrackets) {
    const struct {
        const char* text;
        const char* name;
        const char* address;
    } cases[] = {
        {"taro@example.jp", "", "taro@example.jp"},
        {"  taro@example.jp ", "", "taro@example.jp"},
        {"山田 太郎 <taro@example.jp>", "山田 太郎", "taro@example.jp"},
        {"\"Yamada, Taro\" <taro@example.jp>", "Yamada, Taro", "taro@example.jp"},
        {"<taro@example.jp>", "", "taro@example.jp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome<Mailbox> parsed = parseSender(c.text);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(parsed->displayName, c.name);
        EXPECT_EQ(parsed->address, c.address);
    }
}

// Every refusal, including an empty text, must point the user to 「設定」. parseSender refuses a space
// beside the @ even though correctedSenderText would remove it.
TEST(Sender, refusesEmptyAndBadSendersSendingTheUserToSettings) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "設定されていません"},
        {"taro", "「taro」は「@」がない"},
        {"taro@example.jp\r\nBcc: x@example.jp", "制御文字"},
        {"山田\r\nBcc: x@example.jp <taro@example.jp>", "制御文字"},
        {"taro @example.jp", "空白"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome<Mailbox> parsed = parseSender(c.text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.error().find(c.why), std::string::npos) << parsed.error();
        EXPECT_NE(parsed.error().find("「設定」"), std::string::npos) << parsed.error();
    }
}

} // namespace
} // namespace fumikura::smtp
