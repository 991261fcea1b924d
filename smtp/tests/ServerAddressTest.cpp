#include "ServerAddress.h"

#include <gtest/gtest.h>

namespace fumikura::smtp {
namespace {

struct Accepted {
    const char* text;
    const char* host;
    int port;
    bool implicitTls;
    const char* url;
    const char* login = "";
};

TEST(ServerAddress, acceptsHostsPortsAndUrls) {
    const Accepted cases[] = {
        {"smtp.example.jp", "smtp.example.jp", 25, false, "smtp://smtp.example.jp:25"},
        {"  Mail.Example.JP\t", "mail.example.jp", 25, false, "smtp://mail.example.jp:25"},
        {"smtp.example.jp:587", "smtp.example.jp", 587, false, "smtp://smtp.example.jp:587"},
        {"smtp.example.jp:465", "smtp.example.jp", 465, true, "smtps://smtp.example.jp:465"},
        {"smtp://smtp.example.jp", "smtp.example.jp", 25, false, "smtp://smtp.example.jp:25"},
        {"SMTP://smtp.example.jp:465/", "smtp.example.jp", 465, false,
         "smtp://smtp.example.jp:465"},
        {"smtps://smtp.example.jp", "smtp.example.jp", 465, true, "smtps://smtp.example.jp:465"},
        {"smtps://smtp.example.jp:2465", "smtp.example.jp", 2465, true,
         "smtps://smtp.example.jp:2465"},
        {"127.0.0.1:2525", "127.0.0.1", 2525, false, "smtp://127.0.0.1:2525"},
        {"[::1]:2525", "::1", 2525, false, "smtp://[::1]:2525"},
        {"smtps://[2001:db8::25]", "2001:db8::25", 465, true, "smtps://[2001:db8::25]:465"},
        {"localhost", "localhost", 25, false, "smtp://localhost:25"},
        {"smtp:587", "smtp", 587, false, "smtp://smtp:587"},
        {"smtp://login@smtp.example.jp:587", "smtp.example.jp", 587, false,
         "smtp://smtp.example.jp:587", "login"},
        {"smtps://taro%40example.jp@smtp.example.jp", "smtp.example.jp", 465, true,
         "smtps://smtp.example.jp:465", "taro@example.jp"},
        {"smtp://taro@example.jp@Smtp.Example.JP:587/", "smtp.example.jp", 587, false,
         "smtp://smtp.example.jp:587", "taro@example.jp"},
        {"smtp://a%3Ab%25c@[::1]:2525", "::1", 2525, false, "smtp://[::1]:2525", "a:b%c"},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome<ServerAddress> parsed = parseServerAddress(c.text);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(parsed->host, c.host);
        EXPECT_EQ(parsed->port, c.port);
        EXPECT_EQ(parsed->implicitTls, c.implicitTls);
        EXPECT_EQ(parsed->url(), c.url);
        EXPECT_EQ(parsed->login, c.login);
    }
}

struct Refused {
    const char* text;
    const char* why; // a phrase the Japanese error must contain
};

TEST(ServerAddress, refusesEverythingElseWithAJapaneseReason) {
    const Refused cases[] = {
        {"", "「設定」"},
        {"   ", "設定されていません"},
        {"smtp.example.jp\r\nRCPT TO:<x@example.jp>", "制御文字"},
        {"smtp.example.jp\n", "制御文字"},
        {"smtp example.jp", "空白"},
        {"user@smtp.example.jp", "「@」"},
        {"user@smtp.example.jp:587", "smtp://ログイン名@"},
        {"smtp://user:secret@smtp.example.jp", "パスワードが含まれています"},
        {"smtp://@smtp.example.jp", "ログイン名がありません"},
        {"smtp://taro%4@smtp.example.jp", "%40"},
        {"smtp://taro%0A@smtp.example.jp", "制御文字"},
        {"smtp://taro%FF@smtp.example.jp", "UTF-8"},
        {"smtp://ta/ro@smtp.example.jp", "「/」"},
        {"smtp.example.jp/path", "パス"},
        {"smtp://smtp.example.jp/path", "パス"},
        {"smtp.example.jp?x=1", "パス"},
        {"http://smtp.example.jp", "「http://」"},
        {"smtp:smtp.example.jp", "「smtp://」"},
        {"smtp.example.jp:0", "ポート番号"},
        {"smtp.example.jp:65536", "ポート番号"},
        {"smtp.example.jp:25x", "ポート番号"},
        {"smtp.example.jp:", "ポート番号"},
        {"ｓｍｔｐ.example.jp", "全角"},
        {"smtp_1.example.jp", "正しくありません"},
        {"-smtp.example.jp", "正しくありません"},
        {"smtp..example.jp", "正しくありません"},
        {"999.1.1.1", "正しくありません"},
        {"[::1", "「]」"},
        {"[not-v6]:25", "IPv6"},
        {"fe80::1:25", "「:」"},
        {":25", "サーバー名がありません"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome<ServerAddress> parsed = parseServerAddress(c.text);
        ASSERT_FALSE(parsed.ok()) << parsed->url();
        EXPECT_NE(parsed.error().find(c.why), std::string::npos) << parsed.error();
    }
}

TEST(ServerAddress, neverRepeatsAPasswordWrittenIntoTheText) {
    // Whatever else is wrong with the text, and whichever problem is named first, the password
    // is shown as "***".
    const Refused cases[] = {
        {"smtp://taro:Himitsu%21@smtp.example.jp:587", "パスワードが含まれています"},
        {"smtp://taro:Himitsu 21@smtp.example.jp:587", "空白"},
        {"smtp://taro:Himitsu\x01@smtp.example.jp:587", "制御文字"},
        {"smtp://taro:Himitsuひみつ@smtp.example.jp:587", "全角"},
        {"smtp://taro:Himitsu/21@smtp.example.jp:587", "「/」"},
        {"smtp://taro:Himitsu#21@smtp.example.jp:587", "「#」"},
        {"smtp://taro:Himitsu@smtp.example.jp:587/path", "パス"},
        {"ftp://taro:Himitsu@smtp.example.jp:587", "「ftp://」"},
        {"taro:Himitsu@smtp.example.jp:587", "「@」"},
        {"  taro:Himitsu@smtp.example.jp:587", "「@」"},
        {" smtp://taro:Himitsu 21@smtp.example.jp:587", "空白"},
        {"taro:Himitsu://21@smtp.example.jp:587", "「/」"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome<ServerAddress> parsed = parseServerAddress(c.text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.error().find(c.why), std::string::npos) << parsed.error();
        EXPECT_EQ(parsed.error().find("Himitsu"), std::string::npos) << parsed.error();
        EXPECT_NE(parsed.error().find("taro:***@smtp.example.jp:587"), std::string::npos)
            << parsed.error();
    }
}

TEST(ServerAddress, showsControlCharactersVisiblyInTheError) {
    const Outcome<ServerAddress> parsed = parseServerAddress("smtp.example.jp\r\nQUIT");
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(parsed.error().find("smtp.example.jp␍␊QUIT"), std::string::npos) << parsed.error();
}

TEST(ServerAddress, aLongTextIsQuotedByItsStartAndEndOnly) {
    // A settings line of 4000 bytes, as a file without a line end can give: the error quotes its
    // first 80 and last 30 characters, which a message box can show.
    const std::string text = "smtp." + std::string(3990, 'a') + ".jp";
    const Outcome<ServerAddress> parsed = parseServerAddress(text);
    ASSERT_FALSE(parsed.ok());
    const std::string quote =
        "「smtp." + std::string(75, 'a') + "…" + std::string(27, 'a') + ".jp」";
    EXPECT_NE(parsed.error().find(quote), std::string::npos) << parsed.error();
    EXPECT_LT(parsed.error().size(), 400u);
    // Up to 120 characters, the whole text.
    const std::string longest = "smtp." + std::string(111, 'a') + ".jp";
    EXPECT_NE(parseServerAddress(longest + "/").error().find("「" + longest + "/」"),
              std::string::npos);
}

} // namespace
} // namespace fumikura::smtp
