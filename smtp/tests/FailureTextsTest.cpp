// The texts of a failed send that depend on more than the server's reply: what they add for the
// port the user named.

#include "FailureTexts.h"

#include <gtest/gtest.h>
#include <string>

namespace fumikura::smtp {
namespace {

using namespace std::chrono_literals;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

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
        for (const std::string& text : {timeoutText(server, waits, Limit::Connect, c.step),
                                        connectionFailureText(server, dropped, c.step)}) {
            EXPECT_TRUE(contains(text, c.hint)) << text;
            EXPECT_EQ(contains(text, "「mail.example.jp:587」か「smtps://mail.example.jp」"),
                      *c.hint != '\0')
                << text;
        }
    }
}

} // namespace
} // namespace fumikura::smtp
