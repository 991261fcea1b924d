// The conversation tracker on its own: scripted command and reply lines, as libcurl's debug output
// hands them over, and times made up for the waits. No server, no clock.

#include "Conversation.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fumikura::smtp {
namespace {

using namespace std::chrono_literals;

// Every case starts its conversation at this zero time point, so each expected deadline below
// reads as an offset from it: at(30s) is t0 plus 30 s.
const Clock::time_point t0{};
// The later expectations show the order of these waits. A greeting runs out at 30 s
// (Limit::Connect). A reply to MAIL FROM sent at 40 s runs out at 100 s, so the second value is
// the 60 s reply wait. The data end after last bytes at 301 s runs out at 421 s, 120 s later.
const Waits usual{30s, 60s, 120s}; // quit: 5 s

// Plays `lines` at `now`: "> " for a command the client sent, "< " for a reply line, each with
// the CR LF that libcurl passes on.
void play(Conversation& conversation, const std::vector<std::string_view>& lines,
          Clock::time_point now = t0) {
    // The marker at the start of each line decides which call is made. Every line in one call gets
    // the same `now`, so scripts that need different times call play more than once.
    for (const std::string_view line : lines) {
        // substr(2) drops the two-character marker, so the tracker receives only the protocol text
        // followed by CR LF.
        const std::string bytes = std::string(line.substr(2)) + "\r\n";
        if (line.starts_with("> "))
            conversation.commandSent(bytes, now);
        else if (line.starts_with("< "))
            conversation.replyLine(bytes);
        else
            ADD_FAILURE() << "not a script line: " << line;
    }
}

// The step comes from the verb of the last command sent, matched without regard to letter case. A
// verb that only begins with a known one, as in EHLOX or MAILFROM, falls to Step::Other.
TEST(Conversation, takesTheStepFromTheVerbInAnyLetterCase) {
    const struct {
        const char* command;
        Step step;
    } cases[] = {
        {"EHLO client.example.jp", Step::Hello},
        {"helo client.example.jp", Step::Hello},
        {"StartTLS", Step::StartTls},
        {"AUTH PLAIN", Step::Authentication},
        {"MAIL FROM:<taro@example.jp>", Step::MailFrom},
        {"rcpt TO:<hanako@example.jp>", Step::RcptTo},
        {"DATA", Step::Data},
        {"RSET", Step::Other},
        // A verb ends at a space, a colon or the line's end.
        {"EHLOX", Step::Other},
        {"MAILFROM", Step::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Each case gets a new tracker, or the step of one command would carry into the next case.
        // Before any command the step is Greeting.
        Conversation conversation(usual, t0);
        EXPECT_EQ(conversation.step(), Step::Greeting);
        conversation.commandSent(std::string(c.command) + "\r\n", t0);
        EXPECT_EQ(conversation.step(), c.step);
    }

    // QUIT keeps the step of the failure libcurl says goodbye after, and its reply is no reply
    // to that step.
    Conversation conversation(usual, t0);
    // The 221 after quit must not become the failing reply, and quit must not move the step off
    // RcptTo. Otherwise the failure would be pinned on the goodbye instead of on the refused
    // recipient.
    play(conversation, {"> MAIL FROM:<taro@example.jp>", "< 250 OK", "> RCPT TO:<x@example.jp>",
                        "< 550 5.1.1 No such user", "> quit", "< 221 2.0.0 Bye"});
    EXPECT_EQ(conversation.step(), Step::RcptTo);
    ASSERT_TRUE(conversation.failingReply());
    EXPECT_EQ(conversation.failingReply()->code, 550);
}

// The failing reply is the latest refusal that no success came after: a 250 that follows a refused
// EHLO or a 451 clears it. The reply keeps the step of the command it answered. For MAIL FROM and
// RCPT TO it also keeps the address between the angle brackets, without parameters such as
// SIZE=12.
TEST(Conversation, theFailingReplyIsTheLastOneNoSuccessFollowed) {
    const struct {
        const char* name;
        std::vector<std::string_view> script;
        std::optional<Reply> failing;
    } cases[] = {
        {"a refused greeting",
         {"< 554 5.3.2 No service here"},
         Reply{554, "5.3.2 No service here", Step::Greeting, ""}},
        {"a multi-line reply, joined by spaces without its empty lines",
         {"< 220 hi", "> EHLO c", "< 550-5.7.1 Your address", "< 550-", "< 550 5.7.1 is listed"},
         Reply{550, "5.7.1 Your address 5.7.1 is listed", Step::Hello, ""}},
        {"a refused EHLO that an accepted HELO follows is no failure",
         {"< 220 hi", "> EHLO c", "< 502 5.5.2 Not implemented", "> HELO c", "< 250 hello"},
         std::nullopt},
        {"a refused sender, with its address",
         {"< 220 hi", "> EHLO c", "< 250 ok", "> MAIL FROM:<taro@example.jp> SIZE=12",
          "< 553 5.1.8 Sender rejected"},
         Reply{553, "5.1.8 Sender rejected", Step::MailFrom, "taro@example.jp"}},
        {"a refused recipient, with its address",
         {"> MAIL FROM:<>", "< 250 ok", "> RCPT TO:<nobody@example.jp>", "< 550 5.1.1 Unknown"},
         Reply{550, "5.1.1 Unknown", Step::RcptTo, "nobody@example.jp"}},
        {"a refused DATA names no address",
         {"> RCPT TO:<hanako@example.jp>", "< 250 ok", "> DATA", "< 554 5.5.1 No recipients"},
         Reply{554, "5.5.1 No recipients", Step::Data, ""}},
        {"a reply without a code", {"> EHLO c", "< ??? what"}, Reply{-1, "what", Step::Hello, ""}},
        {"a temporary failure that a success follows",
         {"> RCPT TO:<a@example.jp>", "< 451 4.3.0 Later", "> RCPT TO:<b@example.jp>", "< 250 ok"},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Conversation conversation(usual, t0);
        // Each script starts on a fresh tracker, so a reply line before any command is read as the
        // greeting.
        play(conversation, c.script);
        const std::optional<Reply>& failing = conversation.failingReply();
        // Presence is asserted rather than only expected, because the field checks below
        // dereference both optionals.
        ASSERT_EQ(failing.has_value(), c.failing.has_value());
        if (!failing)
            continue;
        // A reply without a readable code only has to get a negative code, so the -1 in the table
        // stands for any value below zero.
        if (c.failing->code < 0) {
            EXPECT_LT(failing->code, 0);
        } else {
            EXPECT_EQ(failing->code, c.failing->code);
        }
        EXPECT_EQ(failing->text, c.failing->text);
        EXPECT_EQ(failing->step, c.failing->step);
        EXPECT_EQ(failing->address, c.failing->address);
    }
}

// Only the first reply line is judged. An SMTP reply, refusals included, leaves otherService
// empty. Known openings of IMAP, POP3, HTTP and TLS name that service. Anything else gets
// Service::Unknown, including an empty line, or "2200", where a fourth digit follows the code.
TEST(Conversation, aFirstLineWithoutAReplyCodeComesFromAnotherService) {
    const struct {
        std::string_view greeting;
        std::optional<Service> service;
    } cases[] = {
        {"220 mail.example.jp ESMTP ready", std::nullopt},
        {"220-mail.example.jp", std::nullopt},
        {"220", std::nullopt},
        {"554 5.3.2 No service here", std::nullopt}, // SMTP, though it refuses
        {"* OK [CAPABILITY IMAP4rev1] Dovecot ready.", Service::Imap},
        {"* BYE Too many connections", Service::Imap},
        {"+OK Dovecot ready.", Service::Pop3},
        {"-ERR [SYS/TEMP] Try later", Service::Pop3},
        {"HTTP/1.1 400 Bad Request", Service::Http},
        {std::string_view("\x16\x03\x03\x00\x5a\x02", 6), Service::Tls},
        {std::string_view("\x15\x03\x01\x00\x02\x02", 6), Service::Tls}, // an alert
        {"2200 not quite", Service::Unknown},
        {"SSH-2.0-OpenSSH_9.2", Service::Unknown},
        {"", Service::Unknown},
    };
    // The TLS cases give their string_view an explicit length of 6 because their bytes hold a zero
    // byte, where a C string would end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.greeting);
        Conversation conversation(usual, t0);
        // otherService is empty before any line arrives, so whatever it holds after replyLine
        // comes from that one line.
        EXPECT_FALSE(conversation.otherService());
        conversation.replyLine(std::string(c.greeting) + "\r\n");
        EXPECT_EQ(conversation.otherService(), c.service);
    }

    // Only the first line counts.
    Conversation conversation(usual, t0);
    // "* OK" would mean IMAP as a first line, but here it comes third, after an SMTP greeting, so
    // it changes nothing.
    play(conversation, {"< 220 hi", "> EHLO c", "< * OK this is no greeting"});
    EXPECT_FALSE(conversation.otherService());
}

// tlsActive turns true on a 220 to STARTTLS, or from startedInTls, and stays false after a refused
// STARTTLS. authOfferedInTls needs an AUTH line in an EHLO reply that arrives while TLS is active.
// An offer heard in the clear does not count, even once TLS starts.
TEST(Conversation, knowsWhenTheConnectionIsInsideTlsAndAuthIsOfferedThere) {
    const struct {
        const char* name;
        bool startedInTls;
        std::vector<std::string_view> script;
        bool tls;
        bool authOfferedInTls;
        // There is one entry per AUTH line, holding the mechanisms as the server listed them. Both
        // the "AUTH " and the "auth=" forms count. A bare AUTH, or an extension such as
        // AUTHENTICATED, adds nothing.
        std::vector<std::string> mechanisms;
    } cases[] = {
        {"AUTH offered in the clear",
         false,
         {"< 220 hi", "> EHLO c", "< 250-mail.example.jp", "< 250 AUTH PLAIN LOGIN"},
         false,
         false,
         {"PLAIN LOGIN"}},
        {"after STARTTLS, both forms of the AUTH line",
         false,
         {"> EHLO c", "< 250-STARTTLS", "< 250 ok", "> STARTTLS", "< 220 go ahead", "> EHLO c",
          "< 250-AUTH PLAIN LOGIN", "< 250-auth=PLAIN", "< 250 SIZE 1000"},
         true,
         true,
         {"PLAIN LOGIN", "PLAIN"}},
        {"the offer came before STARTTLS and no EHLO followed it",
         false,
         {"> EHLO c", "< 250-AUTH PLAIN", "< 250 STARTTLS", "> STARTTLS", "< 220 go ahead"},
         true,
         false,
         {"PLAIN"}},
        {"a refused STARTTLS",
         false,
         {"> EHLO c", "< 250 STARTTLS", "> STARTTLS", "< 454 4.7.0 TLS not available"},
         false,
         false,
         {}},
        {"smtps, and extensions that only start with AUTH",
         true,
         {"> EHLO c", "< 250-AUTHENTICATED", "< 250-AUTH", "< 250 AUTH LOGIN"},
         true,
         true,
         {"LOGIN"}},
        {"a new EHLO forgets the last offer",
         true,
         {"> EHLO c", "< 250 AUTH LOGIN", "> EHLO c", "< 250 SIZE 1000"},
         true,
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Conversation conversation(usual, t0);
        // startedInTls comes before the script so that the EHLO replies of the smtps cases are
        // already read as inside TLS.
        if (c.startedInTls)
            conversation.startedInTls();
        play(conversation, c.script);
        EXPECT_EQ(conversation.tlsActive(), c.tls);
        EXPECT_EQ(conversation.authOfferedInTls(), c.authOfferedInTls);
        EXPECT_EQ(conversation.mechanisms(), c.mechanisms);
    }
}

// helloAnswered turns true only on the last line of a 250 reply to EHLO, the one without a hyphen.
// It turns false again once another command is sent, while sizeLimit keeps its value. A new EHLO
// clears both the size and the STARTTLS offer.
TEST(Conversation, readsTheSizeTheServerTakesFromTheLastEhloReply) {
    const struct {
        const char* name;
        std::vector<std::string_view> script;
        bool answered;
        bool startTls;
        // 0 means no known limit. SIZE without a number, SIZE 0 and a number too large for 64 bits
        // all read as 0.
        std::uint64_t size;
    } cases[] = {
        {"SIZE with STARTTLS",
         {"> EHLO c", "< 250-mail.example.jp", "< 250-SIZE 10485760", "< 250-STARTTLS",
          "< 250 HELP"},
         true,
         true,
         10485760},
        {"not yet answered",
         {"> EHLO c", "< 250-mail.example.jp", "< 250-SIZE 1000"},
         false,
         false,
         1000},
        {"no limit", {"> EHLO c", "< 250-SIZE", "< 250 8BITMIME"}, true, false, 0},
        {"a limit of 0", {"> EHLO c", "< 250 SIZE 0"}, true, false, 0},
        {"a number too large", {"> EHLO c", "< 250 SIZE 99999999999999999999999"}, true, false, 0},
        {"a refused EHLO", {"> EHLO c", "< 502 5.5.2 No"}, false, false, 0},
        {"the next command",
         {"> EHLO c", "< 250 SIZE 1000", "> MAIL FROM:<taro@example.jp>"},
         false,
         false,
         1000},
        {"a new EHLO forgets the last one",
         {"> EHLO c", "< 250-SIZE 1000", "< 250 STARTTLS", "> STARTTLS", "< 220 go", "> EHLO c",
          "< 250 AUTH PLAIN"},
         true,
         false,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Conversation conversation(usual, t0);
        play(conversation, c.script);
        // In "not yet answered", the 1000 from a continuation line is already readable while
        // helloAnswered is still false.
        EXPECT_EQ(conversation.helloAnswered(), c.answered);
        EXPECT_EQ(conversation.startTlsOffered(), c.startTls);
        EXPECT_EQ(conversation.sizeLimit(), c.size);
    }
}

// A 552 counts as a size refusal unless its text is about a full mailbox or too many recipients.
// Other codes such as 452, 451 and 554 count only when the text names the size or a message too
// big or too long. A 550 that mentions size does not count.
TEST(Conversation, aSizeRefusalIsA552ButAFullMailboxOrA452ThatNamesTheSize) {
    const struct {
        int code;
        const char* text;
        bool size;
    } cases[] = {
        {552, "5.3.4 Message size exceeds fixed limit", true},
        {552, "Error: Too much mail data", true},
        {552, "5.2.2 The email account that you tried to reach is over quota", false},
        {452, "4.3.4 Message too big for system", true},
        {452, "Message SIZE exceeds the limit", true},
        {452, "4.5.3 Too many recipients", false},
        {552, "5.5.3 Too many recipients", false},
        {552, "Too many recipients", false},
        {452, "4.3.1 Insufficient system storage", false},
        {554, "5.3.4 Message too big", true},
        {451, "4.2.3 Message length exceeds administrative limit", true},
        {550, "5.1.1 Message size is fine but the user is unknown", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The step is DataEnd in every case, so only the code and the text decide the answer here.
        EXPECT_EQ(isSizeRefusal(Reply{c.code, c.text, Step::DataEnd, ""}), c.size);
    }
}

// Everything the tracker shows of itself as text.
std::string exposedText(const Conversation& conversation) {
    // Collects every string the tracker lets out, so one search finds a secret anywhere in the
    // failing reply, its address or the mechanism lists.
    std::string text;
    if (const auto& reply = conversation.failingReply())
        text += reply->text + "\n" + reply->address + "\n";
    for (const std::string& mechanisms : conversation.mechanisms())
        text += mechanisms + "\n";
    return text;
}

// During an AUTH exchange the client's lines are credentials, not commands. The step stays
// Authentication, nothing of them is kept, and only the 235 or 535 that ends the exchange decides
// signedIn.
TEST(Conversation, copiesNothingOfTheSignInAndKnowsWhenItWasAccepted) {
    // taro@example.jp and a password whose base64 reads like a command: taken as one, it would
    // make the tracker ignore the 535 that follows.
    const std::string login = "dGFyb0BleGFtcGxlLmpw";
    const std::string password = "QUIT";
    const std::string plain = "AHRhcm9AZXhhbXBsZS5qcABRVUlU"; // PLAIN's initial response
    const struct {
        const char* name;
        std::vector<std::string_view> exchange;
    } cases[] = {
        {"LOGIN",
         {"> AUTH LOGIN", "< 334 VXNlcm5hbWU6", "> dGFyb0BleGFtcGxlLmpw", "< 334 UGFzc3dvcmQ6",
          "> QUIT"}},
        {"PLAIN with an initial response", {"> AUTH PLAIN AHRhcm9AZXhhbXBsZS5qcABRVUlU"}},
        {"PLAIN after a challenge", {"> AUTH PLAIN", "< 334 ", "> AHRhcm9AZXhhbXBsZS5qcABRVUlU"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each form of sign-in runs twice, once ending in 235 and once in 535, so neither outcome
        // may leak the secrets.
        for (const bool accepted : {false, true}) {
            Conversation conversation(usual, t0);
            // Starting inside TLS means the EHLO reply below is heard in TLS, so AUTH counts as
            // offered there before the sign-in.
            conversation.startedInTls();
            play(conversation, {"> EHLO c", "< 250 AUTH PLAIN LOGIN"});
            play(conversation, c.exchange);
            EXPECT_EQ(conversation.step(), Step::Authentication);
            play(conversation,
                 {accepted ? "< 235 2.7.0 Accepted" : "< 535 5.7.8 Authentication failed"});
            EXPECT_EQ(conversation.signedIn(), accepted);
            if (accepted) {
                // The exchange is over: the next line is a command again.
                play(conversation, {"> MAIL FROM:<taro@example.jp>"});
                // After 235 the tracker reads lines as commands again, so this MAIL FROM sets the
                // step.
                EXPECT_EQ(conversation.step(), Step::MailFrom);
            } else {
                ASSERT_TRUE(conversation.failingReply());
                EXPECT_EQ(conversation.failingReply()->code, 535);
                EXPECT_EQ(conversation.failingReply()->step, Step::Authentication);
            }
            const std::string exposed = exposedText(conversation);
            // std::string::find returns npos when the part is absent; each of the three encoded
            // forms must be absent.
            for (const std::string& secret : {login, password, plain})
                EXPECT_EQ(exposed.find(secret), std::string::npos) << exposed;
        }
    }
}

// The deadline in force is the earliest of the waits that apply at that moment, and the limit
// returned names the wait it came from.
TEST(Conversation, theWaitThatEndsFirstIsInForce) {
    const auto never = Clock::time_point::max();
    const auto at = [](std::chrono::seconds offset) { return t0 + offset; };
    const struct {
        const char* name;
        Waits waits;
        void (*events)(Conversation&);
        Limit limit;
        Clock::time_point end;
    } cases[] = {
        {"the greeting, under the connection's limit", usual, [](Conversation&) {}, Limit::Connect,
         at(30s)},
        {"the greeting, under a shorter wait for a reply",
         {30s, 10s, 120s},
         [](Conversation&) {},
         Limit::Reply,
         at(10s)},
        {"EHLO late in the connection's time", usual,
         [](Conversation& c) {
             // The connection's wait from t0 ends at 30 s. That is earlier than the reply wait
             // counted from 25 s, which would end at 85 s.
             play(c, {"< 220 hi", "> EHLO c"}, t0 + 25s);
         },
         Limit::Connect, at(30s)},
        {"between replies before MAIL FROM", usual,
         [](Conversation& c) {
             // The 250 at 5 s is no MAIL FROM yet, so the connection's 30 s from t0 still binds.
             play(c, {"> EHLO c", "< 250 ok"}, t0 + 5s);
         },
         Limit::Connect, at(30s)},
        {"MAIL FROM ends the connection's time", usual,
         [](Conversation& c) { play(c, {"> MAIL FROM:<taro@example.jp>"}, t0 + 40s); },
         Limit::Reply, at(100s)},
        {"nothing awaited between a reply and the next command", usual,
         [](Conversation& c) {
             // After the 250 no command is pending, so the end is time_point::max and the limit is
             // not compared.
             play(c, {"> MAIL FROM:<taro@example.jp>", "< 250 ok"});
         },
         Limit::Reply, never},
        {"a stall counts from the last bytes that went", usual,
         [](Conversation& c) {
             play(c, {"> MAIL FROM:<taro@example.jp>", "< 250 ok", "> DATA", "< 354 go"});
             // The wait runs from the second call: 250 s plus 60 s gives 310 s, not 260 s counted
             // from the first.
             c.contentSent(t0 + 200s);
             c.contentSent(t0 + 250s);
         },
         Limit::Content, at(310s)},
        {"the end of data", usual,
         [](Conversation& c) {
             play(c, {"> MAIL FROM:<taro@example.jp>"});
             c.contentSent(t0 + 200s);
             c.contentFinished(t0 + 300s);
             // The end counts from these last bytes: 301 s plus 120 s gives 421 s, not 420 s
             // counted from contentFinished.
             c.contentSent(t0 + 301s); // libcurl's own end-of-data bytes
         },
         Limit::DataEnd, at(421s)},
        {"the short wait for QUIT", usual,
         [](Conversation& c) {
             play(c, {"> MAIL FROM:<taro@example.jp>", "< 250 ok"});
             // QUIT sent at 500 s gets the 5 s quit wait, which is shorter than the 60 s reply
             // wait, so the end is 505 s.
             play(c, {"> QUIT"}, t0 + 500s);
         },
         Limit::Reply, at(505s)},
        {"QUIT under a reply wait shorter still",
         {30s, 3s, 120s},
         [](Conversation& c) {
             play(c, {"> MAIL FROM:<taro@example.jp>", "< 250 ok"});
             // Here the 3 s reply wait is shorter than the quit wait, so the end is 503 s.
             play(c, {"> QUIT"}, t0 + 500s);
         },
         Limit::Reply,
         at(503s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Conversation conversation(c.waits, t0);
        c.events(conversation);
        const auto [limit, end] = conversation.limitInForce();
        // When nothing is awaited the limit has no meaning, so only the end is compared.
        if (c.end != never) {
            EXPECT_EQ(limit, c.limit);
        }
        EXPECT_EQ(end, c.end);
    }
}

// overdue is true from the deadline itself onward: 29 s is still in time, 30 s is not. Once true
// it stays true for any time passed and whatever lines arrive. expiredWait keeps the limit and
// step of the wait that ran out.
TEST(Conversation, onceOverdueStaysOverdueWithTheWaitThatRanOut) {
    Conversation conversation(usual, t0);
    // EHLO at 1 s leaves the connection's deadline at 30 s from t0.
    play(conversation, {"< 220 hi", "> EHLO c"}, t0 + 1s);
    // Before it runs out, the wait in force and the step now.
    EXPECT_EQ(conversation.expiredWait(), std::make_pair(Limit::Connect, Step::Hello));
    EXPECT_FALSE(conversation.overdue(t0 + 29s));
    EXPECT_TRUE(conversation.overdue(t0 + 30s));

    // What libcurl does next changes nothing: not the answer, not the wait that ran out.
    play(conversation, {"< 250 ok", "> MAIL FROM:<taro@example.jp>"}, t0 + 31s);
    EXPECT_TRUE(conversation.overdue(t0 + 31s));
    // Even t0, before the deadline, now reads as overdue, because the verdict is kept rather than
    // worked out again.
    EXPECT_TRUE(conversation.overdue(t0));
    EXPECT_EQ(conversation.expiredWait(), std::make_pair(Limit::Connect, Step::Hello));
}

} // namespace
} // namespace fumikura::smtp
