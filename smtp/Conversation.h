#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The SMTP conversation as the client sees it go by: the step it is at, the server's replies,
// whether it is inside TLS and signed in, and the wait that is running with the limit it runs
// under. Pure: no network, no libcurl and no clock of its own. The connection (CurlSession.h)
// feeds it the lines it sends and receives, and each event that starts or ends a wait carries the
// time it happened, so that the same events give the same answers.
namespace fumikura::smtp {

using Clock = std::chrono::steady_clock;

// The steps of the conversation, each named by what the client sent last.
enum class Step {
    Greeting, // nothing sent yet: waiting for the server's greeting
    Hello,    // EHLO or HELO
    StartTls,
    Authentication, // AUTH and the exchange that follows it
    MailFrom,
    RcptTo,
    Data,    // the DATA command
    Content, // the message itself is going out
    DataEnd, // the message has gone out; waiting for the server to take it
    Other,
};

// The limit a wait runs under, as the user is told which one ran out. TcpConnect is kept by the
// connection (CurlSession.h), not by Conversation: it ends a connection to an address whose
// server never answered.
enum class Limit { Connect, Reply, Content, DataEnd, TcpConnect };

// How long the conversation waits for the server:
// - connect: from the start until MAIL FROM goes out (greeting, EHLO, STARTTLS and AUTH included);
//   it runs beside the wait for each reply, and whichever ends first counts.
// - reply: each reply, counted from the command it answers; and, while the message goes out, each
//   stall, counted from the last bytes that went.
// - dataEnd: the reply to the end of the message, counted from its last bytes.
// - quit: the reply to QUIT, at most `reply`; the message has been taken or refused by then.
// - tcpConnect: the TCP connection to each address of the server, from its first SYN to the
//   server's answer; kept by the connection (CurlSession.h), per address, within `connect`.
// Transport (SendMail.h) sets all but quit.
struct Waits {
    std::chrono::seconds connect{};
    std::chrono::seconds reply{};
    std::chrono::seconds dataEnd{};
    std::chrono::seconds quit{5};
    std::chrono::seconds tcpConnect{};
};

// What the server's first line looks like when it is no SMTP greeting: the user has named the
// port of another service.
enum class Service {
    Unknown, // anything else that does not start with a three-digit code
    Imap,    // "* OK IMAP4rev1 ready", "* PREAUTH …", "* BYE …"
    Pop3,    // "+OK POP3 ready", "-ERR …"
    Http,    // "HTTP/1.1 400 Bad Request"
    Tls,     // a TLS record: the port wants TLS from the first byte
};

// One complete reply of the server.
struct Reply {
    int code = 0;            // negative when the line did not start with three digits
    std::string text;        // the text of all its lines after the code, joined by spaces, as sent
    Step step = Step::Other; // the step it answered
    std::string address;     // the address of the MAIL FROM or RCPT TO it answered, else empty
};

// Whether `reply` refuses the message for its size: any 552 (RFC 5321: exceeded storage
// allocation; RFC 1870: message size exceeds fixed maximum) but a full mailbox (enhanced code
// 5.2.2, a refusal of that recipient) and too many recipients (5.5.3, or the words "too many
// recipients"), a 452 whose text names the size ("size", "too big", "too large", "exceeds"), and
// any failure with the enhanced code X.3.4 (message too big for system) or X.2.3 (message length
// exceeds administrative limit).
bool isSizeRefusal(const Reply& reply);

// Follows one connection's conversation. Not thread-safe; one per connection.
class Conversation {
public:
    // The conversation starts at `start`, waiting for the greeting.
    Conversation(const Waits& waits, Clock::time_point start);

    // A command line went out at `now` (with or without its CR LF). Only its verb, in any letter
    // case, is looked at, and the address of MAIL FROM and RCPT TO. The AUTH line and the lines
    // that answer the server's 334 challenges carry the login and the password in base64: nothing
    // of them is copied, not even their first word. After QUIT the step stays what it was, so that
    // a failure libcurl says goodbye after keeps its step.
    void commandSent(std::string_view line, Clock::time_point now);

    // A line of a reply came in ("250-…" continues the reply, "250 …" ends it). The reply to QUIT
    // is not looked at. The first line of all is the greeting: one that does not start with a
    // three-digit code (and a space, a "-" or its end) comes from another service.
    void replyLine(std::string_view line);

    // Some bytes of the message went out at `now`.
    void contentSent(Clock::time_point now);

    // The last bytes of the message went out at `now`: what follows is the end of data and the
    // wait for the server to take the message.
    void contentFinished(Clock::time_point now);

    // The connection is TLS from the first byte (smtps).
    void startedInTls();

    // The limit of the wait that ends first, and when it ends; Clock::time_point::max() when
    // nothing is awaited (between a reply and the next command, once connected).
    std::pair<Limit, Clock::time_point> limitInForce() const;

    // Whether the wait has run out at `now`. Once it has, the conversation is given up for good:
    // this stays true whatever comes after, so that libcurl's goodbye is cut short too, and the
    // limit and the step that ran out are kept for expiredWait().
    bool overdue(Clock::time_point now);

    // The limit that ran out and its step; or, before overdue() has said so (libcurl's own clock
    // ran out first), the limit in force and the step now.
    std::pair<Limit, Step> expiredWait() const;

    Step step() const { return step_; }

    // The replies to RCPT TO so far, and those of them that refused their recipient (a code of 400
    // or more), oldest first.
    std::size_t recipientsAnswered() const { return recipientsAnswered_; }
    const std::vector<Reply>& refusedRecipients() const { return refusedRecipients_; }

    // The service the first line came from when it was no SMTP greeting; nothing before the first
    // line and after an SMTP greeting.
    std::optional<Service> otherService() const { return otherService_; }

    // The reply that failed the conversation: the last one with a code of 400 or more (or none)
    // that no success followed. A refused EHLO that libcurl follows with an accepted HELO is no
    // failure.
    const std::optional<Reply>& failingReply() const { return failingReply_; }

    // Whether the connection is inside TLS: from the first byte, or since the server agreed to
    // STARTTLS (libcurl stops when the handshake that follows fails).
    bool tlsActive() const { return tlsActive_; }
    // Whether the last EHLO reply offered AUTH and came inside TLS.
    bool authOfferedInTls() const { return authOffered_ && helloTls_; }
    // The mechanisms each AUTH line of the last EHLO reply offered, as the server wrote them
    // ("PLAIN LOGIN" for "AUTH PLAIN LOGIN" or "AUTH=PLAIN LOGIN").
    const std::vector<std::string>& mechanisms() const { return mechanisms_; }
    // Whether the server accepted the sign-in (235).
    bool signedIn() const { return signedIn_; }
    // Whether the last line that came in completed a successful reply to EHLO or HELO: the
    // server's extensions below are all known now.
    bool helloAnswered() const { return helloAnswered_; }
    // Whether the last EHLO reply offered STARTTLS.
    bool startTlsOffered() const { return startTlsOffered_; }
    // The largest message in bytes that the last EHLO reply announced ("SIZE 10485760", RFC 1870);
    // 0 when it announced none, or no limit ("SIZE" or "SIZE 0").
    std::uint64_t sizeLimit() const { return sizeLimit_; }

private:
    enum class Wait { None, Reply, Content, DataEnd };

    void noteExtension(std::string_view text);

    Waits waits_;
    Clock::time_point started_;
    Step step_ = Step::Greeting;
    Wait wait_ = Wait::Reply; // the greeting
    Clock::time_point waitStarted_;
    Clock::time_point lastProgress_;
    bool connected_ = false; // MAIL FROM has gone out: the connection phase is over
    bool quitting_ = false;  // QUIT has gone out
    bool lineSeen_ = false;  // a line has come in
    std::optional<Service> otherService_;
    std::optional<std::pair<Limit, Step>> expired_;
    bool tlsActive_ = false;
    bool helloTls_ = false;       // the last EHLO reply came inside TLS
    bool authOffered_ = false;    // the last EHLO reply offered AUTH
    bool inAuthExchange_ = false; // AUTH went out and the server has asked for more (334)
    bool signedIn_ = false;
    bool helloAnswered_ = false;
    bool startTlsOffered_ = false;
    std::uint64_t sizeLimit_ = 0;
    std::vector<std::string> mechanisms_;
    std::string address_;
    std::string pendingText_; // the text of the reply's lines so far
    std::optional<Reply> failingReply_;
    std::size_t recipientsAnswered_ = 0;
    std::vector<Reply> refusedRecipients_;
};

} // namespace fumikura::smtp
