// The texts of a failed send: what a server's reply means, and what the texts add for the port
// the user named and where the server is.

#include "FailureTexts.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace fumikura::smtp {
namespace {

using namespace std::chrono_literals;

// Finding an empty part returns 0, so contains(text, "") is true. That is what lets a case with an
// empty hint pass the first check below.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A greeting that never came, on a port used for receiving mail, gets a hint naming that port and
// a suggestion of port 587 or smtps on the same host. Both timeoutText and connectionFailureText
// must give them. Another port, or a step after the greeting, gets neither.
TEST(FailureTexts, aGreetingThatNeverCameOnAPortForReceivingNamesThePort) {
    // Servers on 993 and 995 wait in silence for TLS: a plain connection sees nothing until the
    // wait runs out or the server hangs up.
    const Waits waits{30s, 60s, 120s};
    const struct {
        int port;
        Step step;
        const char* hint; // empty for none
    } cases[] = {
        {993, Step::Greeting, "ポート 993 はメールの受信（IMAP）に使うもので、送信には使えません"},
        {995, Step::Greeting, "ポート 995 はメールの受信（POP3）に使うもので、送信には使えません"},
        {143, Step::Greeting, "ポート 143 はメールの受信（IMAP）"},
        {110, Step::Greeting, "ポート 110 はメールの受信（POP3）"},
        {2525, Step::Greeting, ""},
        {993, Step::Hello, ""}, // an SMTP server that greeted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.port));
        ServerAddress server;
        server.host = "mail.example.jp";
        server.port = c.port;
        ConnectionFailure dropped;
        dropped.kind = ConnectionFailure::Kind::Dropped;
        // Both texts must agree: the one for a wait that ran out and the one for a server that
        // hung up.
        for (const std::string& text : {timeoutText(server, waits, Limit::Connect, c.step),
                                        connectionFailureText(server, dropped, c.step)}) {
            EXPECT_TRUE(contains(text, c.hint)) << text;
            // The suggestion is expected exactly when the case has a hint, which is tested by the
            // hint's first character not being zero.
            EXPECT_EQ(contains(text, "「mail.example.jp:587」か「smtps://mail.example.jp」"),
                      *c.hint != '\0')
                << text;
        }
    }
}

ServerAddress serverAt(const char* host, int port) {
    ServerAddress server;
    server.host = host;
    server.port = port;
    return server;
}

// What each explanation says, by a phrase found in it and in no other.
enum class Says {
    // Nothing marks a reply without an explanation. It has no phrase in the table below, so such a
    // case expects every phrase to be missing.
    Nothing,
    GreetingName,
    Relay,
    Sender,
    NoSuchAddress,
    MailboxFull,
    WrongPassword,
    SignInNeeded,
    Spam,
    DomainNotAuthenticated,
    TooManyRecipients,
    TryLater,
    Busy,
};

// Each phrase occurs in only one explanation, so finding a phrase tells which explanation was
// given.
const std::pair<Says, const char*> phrases[] = {
    {Says::GreetingName, "このパソコンが名乗った名前"},
    {Says::Relay, "このサーバーはログインしないと外部に送れません。プロバイダーの送信用ポート 587 "
                  "と、パスワードを使ってください。"},
    {Says::Sender, "「設定」のメールアドレスがプロバイダーのものか確かめてください"},
    {Says::NoSuchAddress, "宛先のメールアドレスは存在しません"},
    {Says::MailboxFull, "メールボックスがいっぱい"},
    {Says::WrongPassword, "パスワードとログイン名がまちがっていないか"},
    {Says::SignInNeeded, "ログイン（パスワード）が必要です"},
    {Says::Spam, "迷惑メールと判断"},
    {Says::DomainNotAuthenticated, "ドメインを確かめられない"},
    {Says::TooManyRecipients, "何通かに分けて送ってください"},
    {Says::TryLater, "一時的に受け取りを見合わせました"},
    {Says::Busy, "混み合っている"},
};

// The rules are tried in order: words in the text, then enhanced code with step, then reply code
// with step. When no row names an enhanced code, the reply code decides. Example: 553 "5.7.1 ...
// Sender address rejected" at RcptTo says Sender by its words, although 5.7.1 at RcptTo alone
// would mean a relay.
TEST(FailureTexts, explainsARefusalByItsWordsEnhancedCodeReplyCodeAndStep) {
    const struct {
        int code;
        const char* text;
        Step step;
        Says says;
    } cases[] = {
        // By words, whatever the codes.
        {504, "5.5.2 <vm>: Helo command rejected: need fully-qualified hostname", Step::RcptTo,
         Says::GreetingName},
        {554, "5.7.1 <hanako@example.com>: Relay access denied", Step::RcptTo, Says::Relay},
        {550, "Relaying denied", Step::RcptTo, Says::Relay},
        {553, "sorry, that domain isn't in my list of allowed rcpthosts (#5.7.1)", Step::RcptTo,
         Says::Relay},
        // Postfix refuses a sender at RCPT TO, with the code that means a relay there.
        {553, "5.7.1 <taro@example.jp>: Sender address rejected: not owned by user taro",
         Step::RcptTo, Says::Sender},
        {550, "user unknown", Step::RcptTo, Says::NoSuchAddress},
        {452, "Too many recipients received this hour", Step::RcptTo, Says::TooManyRecipients},
        // By enhanced code and step.
        {554, "5.7.1 <hanako@example.com>: Recipient address rejected: Access denied", Step::RcptTo,
         Says::Relay},
        {550, "5.7.1 Sender not allowed", Step::MailFrom, Says::Sender},
        {554, "5.7.1 Message rejected as spam by Content Filtering", Step::DataEnd, Says::Spam},
        {554, "5.7.0 Reject, id=12345 - spam", Step::DataEnd, Says::Spam},
        {550,
         "5.7.26 Unauthenticated email from example.jp is not accepted due to domain's DMARC "
         "policy",
         Step::DataEnd, Says::DomainNotAuthenticated},
        {550, "5.7.509 Access denied, sending domain example.jp does not pass DMARC verification",
         Step::DataEnd, Says::DomainNotAuthenticated},
        {550,
         "5.1.1 <hanako@example.jp>: Recipient address rejected: User unknown in local "
         "recipient table",
         Step::RcptTo, Says::NoSuchAddress},
        {552, "5.2.2 Mailbox full", Step::RcptTo, Says::MailboxFull},
        {452, "4.2.2 The email account that you tried to reach is over quota", Step::DataEnd,
         Says::MailboxFull},
        {535, "5.7.8 Authentication credentials invalid", Step::Authentication,
         Says::WrongPassword},
        {530, "5.7.0 Authentication required", Step::MailFrom, Says::SignInNeeded},
        {452, "4.5.3 Too many recipients", Step::RcptTo, Says::TooManyRecipients},
        {552, "5.5.3 Too many recipients", Step::RcptTo, Says::TooManyRecipients},
        {451, "4.7.1 Please try again later", Step::RcptTo, Says::TryLater},
        // 421 means a server that is closing, whatever enhanced code comes with it.
        {421, "4.7.0 mx.example.jp Error: too many connections", Step::Greeting, Says::Busy},
        // By reply code and step alone.
        {535, "Authentication failed", Step::Authentication, Says::WrongPassword},
        {530, "Authentication required", Step::RcptTo, Says::SignInNeeded},
        {553, "Sender address invalid", Step::MailFrom, Says::Sender},
        // An enhanced code that no row names falls back to the reply code.
        {550, "5.1.8 Domain of sender address does not exist", Step::MailFrom, Says::Sender},
        {450, "4.2.0 <hanako@example.jp>: Recipient address rejected: Greylisted", Step::RcptTo,
         Says::TryLater},
        {451, "4.3.0 Try again later", Step::MailFrom, Says::TryLater},
        {421, "Service not available, closing transmission channel", Step::Content, Says::Busy},
        // Unknown: a code, a step or a detail the table does not name.
        {550, "5.2.1 Mailbox disabled", Step::RcptTo, Says::Nothing},
        {554, "5.6.0 Message content rejected", Step::Other, Says::Nothing},
        {554, "5.7.1 Service unavailable", Step::Greeting, Says::Nothing},
        {550, "5.7.12 Sender was not authenticated by organization", Step::RcptTo, Says::Nothing},
        {550, "5.7.1x Not an enhanced code", Step::RcptTo, Says::Nothing},
        {550, "Go away", Step::RcptTo, Says::Nothing},
        {503, "5.5.1 Error: need RCPT command", Step::Data, Says::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.text);
        const std::string explanation = replyExplanation(Reply{c.code, c.text, c.step, ""});
        // The explanation must be empty exactly when nothing is expected. The loop then requires
        // the one expected phrase and no other.
        EXPECT_EQ(explanation.empty(), c.says == Says::Nothing) << explanation;
        for (const auto& [says, phrase] : phrases)
            EXPECT_EQ(contains(explanation, phrase), says == c.says) << phrase << "\n"
                                                                     << explanation;
    }
}

// replyText places a non-empty explanation and a blank line before the text kept from before;
// without an explanation that text stands alone.
TEST(FailureTexts, aReplyTextPutsTheExplanationFirstAndKeepsTheRestForUnknownReplies) {
    const ServerAddress server = serverAt("smtp.example.jp", 587);
    const std::string name = "送信サーバー「smtp.example.jp:587」";
    const struct {
        Reply reply;
        std::string withoutTable; // the text as it was before the explanations
    } cases[] = {
        {{550, "5.2.1 Mailbox disabled", Step::RcptTo, "hanako@example.jp"},
         "宛先「hanako@example.jp」は" + name +
             "に受け付けられませんでした。サーバーの応答: 550 5.2.1 Mailbox disabled"},
        {{452, "4.3.1 Insufficient system storage", Step::RcptTo, "hanako@example.jp"},
         "宛先「hanako@example.jp」は" + name +
             "に受け付けられませんでした。サーバーの応答: 452 4.3.1 Insufficient system "
             "storage（一時的なエラーです。しばらくしてからもう一度送信してください。）"},
        {{554, "5.6.0 Message content rejected", Step::DataEnd, ""},
         name + "がメールの受け取りを断りました（本文の送信終了）。サーバーの応答: 554 5.6.0 "
                "Message content rejected"},
        {{554, "5.7.1 Relay access denied", Step::RcptTo, "hanako@example.com"},
         "宛先「hanako@example.com」は" + name +
             "に受け付けられませんでした。サーバーの応答: 554 5.7.1 Relay access denied"},
        {{553, "5.7.1 Sender not allowed", Step::MailFrom, "taro@example.com"},
         "差出人のメールアドレス「taro@example.com」は" + name +
             "に受け付けられませんでした。サーバーの応答: 553 5.7.1 Sender not allowed"},
        // A temporary refusal with an explanation: the explanation says when to try again.
        {{451, "4.7.1 Greylisted", Step::DataEnd, ""},
         name + "がメールの受け取りを断りました（本文の送信終了）。サーバーの応答: 451 4.7.1 "
                "Greylisted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.text);
        // The explanation stands apart, above the server's own words.
        const std::string explanation = replyExplanation(c.reply);
        // The 452 storage case has no explanation, so it keeps its appended note about a temporary
        // error. The 451 Greylisted case has an explanation and gets no such note.
        EXPECT_EQ(replyText(server, c.reply),
                  (explanation.empty() ? "" : explanation + "\n\n") + c.withoutTable);
    }
}

// The explanations come first, each only once, joined by single line breaks, with empty ones left
// out. A blank line follows, then the refused addresses joined by the Japanese comma. The closing
// sentence depends on the total count of recipients and on whether any reply went unexplained.
TEST(FailureTexts, refusedRecipientsAreEachNamedWholeAfterTheExplanations) {
    const ServerAddress server = serverAt("smtp.example.jp", 587);
    const std::string name = "送信サーバー「smtp.example.jp:587」";
    const auto rcpt = [](int code, const char* text, const char* address) {
        return Reply{code, text, Step::RcptTo, address};
    };
    // helo1 and helo2 carry the same text, so their explanation appears once although both
    // recipients are listed.
    const Reply helo1 =
        rcpt(504, "5.5.2 <vm>: Helo command rejected: need fully-qualified hostname",
             "hanako@example.jp");
    const Reply helo2 =
        rcpt(504, "5.5.2 <vm>: Helo command rejected: need fully-qualified hostname",
             "jiro.yamada+work@sub.example.co.jp");
    const Reply unknown = rcpt(550, "5.1.1 <nobody@example.jp>: User unknown", "nobody@example.jp");
    const Reply disabled = rcpt(550, "5.2.1 Mailbox disabled", "old@example.jp");
    const Reply busy = rcpt(450, "Mailbox busy", "busy@example.jp");
    // Each address is quoted whole, followed by quotedReply of its reply, so plus signs and
    // subdomains reach the text intact.
    const auto listed = [](const Reply& reply) {
        return "「" + reply.address + "」（サーバーの応答: " + quotedReply(reply) + "）";
    };
    const struct {
        const char* name;
        std::vector<Reply> refused;
        // When this count is higher than the number of refused replies (2 against 1, or 3 against
        // 2), the text says the accepted recipients got nothing either. When the counts are equal
        // it only says the mail was not sent.
        std::size_t recipients;
        std::string text;
    } cases[] = {
        // The greeting name, not the recipients, is at fault: explained once, no spelling advice.
        {"greeting name",
         {helo1, helo2},
         3,
         replyExplanation(helo1) + "\n\n宛先" + listed(helo1) + "、" + listed(helo2) + "は" + name +
             "に受け付けられませんでした。受け付けられた宛先も含め、メールはだれにも送信されていま"
             "せん。"},
        {"no such address",
         {unknown},
         2,
         replyExplanation(unknown) + "\n\n宛先" + listed(unknown) + "は" + name +
             "に受け付けられませんでした。受け付けられた宛先も含め、メールはだれにも送信されていま"
             "せん。まちがいを直すか、その宛先を外してから、もう一度送信してください。"},
        // Replies without an explanation keep the advice they had.
        {"unknown replies",
         {disabled},
         1,
         "宛先" + listed(disabled) + "は" + name +
             "に受け付けられませんでした。メールは送信されていません。宛先のメールアドレスのつづ"
             "りにまちがいがないか確かめてください。"},
        {"explained and not",
         {unknown, disabled, busy},
         3,
         replyExplanation(unknown) + "\n" + replyExplanation(busy) + "\n\n宛先" + listed(unknown) +
             "、" + listed(disabled) + "、" + listed(busy) + "は" + name +
             "に受け付けられませんでした。メールは送信されていません。宛先のメールアドレスのつづ"
             "りにまちがいがないか確かめてください。"},
    };
    // The spelling advice appears only when an unexplained reply is among the refused. If every
    // reply has an explanation, only the no-such-address case asks to fix or remove the address,
    // and the greeting-name case adds nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusedRecipientsText(server, c.refused, c.recipients), c.text);
    }
}

// The last argument says whether the server is remote. Then a refused or unreachable connection,
// an unanswered SYN, a missing greeting and a refused relay all add the advice to use port 587. An
// unknown recipient or a missing later reply do not. Without the flag, no text mentions port 25 in
// that way.
TEST(FailureTexts, port25OfARemoteHostPointsToPort587) {
    const std::string blocked = "プロバイダーの多くは 25 番ポートでの送信をふさいでいます。設定の送"
                                "信サーバーを「smtp.example.ne.jp:587」にしてください。";
    const ServerAddress server = serverAt("smtp.example.ne.jp", 25);
    // The fifth wait is the only 10 s value, and the final check finds those 10 seconds in the
    // text for Limit::TcpConnect.
    const Waits waits{30s, 60s, 120s, 5s, 10s};
    ConnectionFailure refused;
    refused.kind = ConnectionFailure::Kind::Refused;
    ConnectionFailure unreachable;
    unreachable.kind = ConnectionFailure::Kind::Unreachable;
    const Reply relay{554, "5.7.1 <hanako@example.com>: Relay access denied", Step::RcptTo,
                      "hanako@example.com"};
    const Reply unknown{550, "5.1.1 User unknown", Step::RcptTo, "nobody@example.com"};
    const struct {
        const char* name;
        std::function<std::string(bool remote)> text;
        bool advised; // for a remote port 25
    } cases[] = {
        {"refused",
         [&](bool r) { return connectionFailureText(server, refused, Step::Greeting, r); }, true},
        {"unreachable",
         [&](bool r) { return connectionFailureText(server, unreachable, Step::Greeting, r); },
         true},
        {"SYN not answered",
         [&](bool r) { return timeoutText(server, waits, Limit::TcpConnect, Step::Greeting, r); },
         true},
        {"no greeting",
         [&](bool r) { return timeoutText(server, waits, Limit::Connect, Step::Greeting, r); },
         true},
        {"relay refused", [&](bool r) { return replyText(server, relay, r); }, true},
        {"relay refused for every recipient",
         [&](bool r) { return refusedRecipientsText(server, {relay}, 1, r); }, true},
        // Not for what port 25 has nothing to do with.
        {"unknown recipient",
         [&](bool r) { return refusedRecipientsText(server, {unknown}, 1, r); }, false},
        {"no reply",
         [&](bool r) { return timeoutText(server, waits, Limit::Reply, Step::RcptTo, r); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // text(true) is built a second time only to show it when the check fails.
        EXPECT_EQ(contains(c.text(true), blocked), c.advised) << c.text(true);
        EXPECT_FALSE(contains(c.text(false), "25 番ポート")) << c.text(false);
    }
    // The TCP connect timeout names port 25 and the 10 s it waited.
    EXPECT_TRUE(
        contains(timeoutText(server, waits, Limit::TcpConnect, Step::Greeting, true),
                 "のポート 25 に接続できませんでした（10 秒待っても応答がありませんでした）"));
}

} // namespace
} // namespace fumikura::smtp
