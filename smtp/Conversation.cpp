#include "Conversation.h"

#include "MailSyntax.h"

#include <algorithm>
#include <charconv>

namespace fumikura::smtp {

namespace {

std::string_view withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// Whether `line` starts with the command `verb` (upper case; the line's in any case), followed by
// its end, a space or a colon.
bool isVerb(std::string_view line, std::string_view verb) {
    if (line.size() < verb.size())
        return false;
    for (std::size_t i = 0; i < verb.size(); ++i) {
        if (asciiUpper(line[i]) != verb[i])
            return false;
    }
    return line.size() == verb.size() || line[verb.size()] == ' ' || line[verb.size()] == ':';
}

bool isSuccess(int code) {
    return code >= 200 && code < 300;
}

// Whether `line` starts as an SMTP reply: three digits, then its end, a space or a "-".
bool startsWithCode(std::string_view line) {
    if (line.size() < 3 || !isAsciiDigit(line[0]) || !isAsciiDigit(line[1]) ||
        !isAsciiDigit(line[2]))
        return false;
    return line.size() == 3 || line[3] == ' ' || line[3] == '-';
}

// The service whose first line `line` (not an SMTP reply) is.
Service serviceOf(std::string_view line) {
    if (line.starts_with("* "))
        return Service::Imap;
    if (line.starts_with("+OK") || line.starts_with("-ERR"))
        return Service::Pop3;
    if (line.starts_with("HTTP/"))
        return Service::Http;
    // A TLS record: its content type (20 to 23), then the major version 3.
    if (line.size() >= 2 && line[0] >= 0x14 && line[0] <= 0x17 && line[1] == 0x03)
        return Service::Tls;
    return Service::Unknown;
}

} // namespace

Conversation::Conversation(const Waits& waits, Clock::time_point start)
    : waits_(waits), started_(start), waitStarted_(start) {}

void Conversation::commandSent(std::string_view line, Clock::time_point now) {
    wait_ = Wait::Reply;
    waitStarted_ = now;
    helloAnswered_ = false;
    if (inAuthExchange_)
        return; // an answer to the server's challenge, not a command
    line = withoutLineEnd(line);
    address_.clear();
    if (isVerb(line, "EHLO") || isVerb(line, "HELO")) {
        step_ = Step::Hello;
        authOffered_ = false;
        helloTls_ = false;
        startTlsOffered_ = false;
        sizeLimit_ = 0;
        mechanisms_.clear();
    } else if (isVerb(line, "STARTTLS")) {
        step_ = Step::StartTls;
    } else if (isVerb(line, "AUTH")) {
        step_ = Step::Authentication;
        inAuthExchange_ = true;
    } else if (isVerb(line, "MAIL") || isVerb(line, "RCPT")) {
        step_ = isVerb(line, "MAIL") ? Step::MailFrom : Step::RcptTo;
        connected_ = true;
        const std::size_t open = line.find('<');
        const std::size_t close = line.find('>', open);
        if (open != std::string_view::npos && close != std::string_view::npos)
            address_ = std::string(line.substr(open + 1, close - open - 1));
    } else if (isVerb(line, "DATA")) {
        step_ = Step::Data;
    } else if (isVerb(line, "QUIT")) {
        // The step stays what it was: when a failure makes libcurl say goodbye, the failure
        // belongs to the step before.
        quitting_ = true;
    } else {
        step_ = Step::Other;
    }
}

void Conversation::replyLine(std::string_view line) {
    line = withoutLineEnd(line);
    if (!lineSeen_) {
        lineSeen_ = true;
        if (!startsWithCode(line))
            otherService_ = serviceOf(line);
    }
    if (quitting_)
        return; // the reply to QUIT says nothing about the message
    const bool last = line.size() < 4 || line[3] != '-';
    const std::string_view text = line.size() > 4 ? line.substr(4) : std::string_view();
    if (step_ == Step::Hello)
        noteExtension(text);
    if (!pendingText_.empty() && !text.empty())
        pendingText_ += ' ';
    pendingText_ += text;
    if (!last)
        return;

    int code = 0;
    for (std::size_t i = 0; i < 3 && i < line.size(); ++i) {
        const char c = line[i];
        code = isAsciiDigit(c) ? code * 10 + (c - '0') : -1000;
    }
    Reply reply{code, pendingText_, step_, address_};
    pendingText_.clear();
    wait_ = Wait::None;
    if (step_ == Step::Hello && isSuccess(code)) {
        helloTls_ = tlsActive_;
        helloAnswered_ = true;
    }
    if (step_ == Step::StartTls && isSuccess(code))
        tlsActive_ = true;
    if (step_ == Step::Authentication) {
        // 334 asks for the next line of the exchange; anything else ends it.
        inAuthExchange_ = code == 334;
        if (isSuccess(code))
            signedIn_ = true;
    }
    if (step_ == Step::RcptTo) {
        ++recipientsAnswered_;
        if (code >= 400 || code < 100)
            refusedRecipients_.push_back(reply);
    }
    if (code >= 400 || code < 100)
        failingReply_ = std::move(reply);
    else
        failingReply_.reset();
}

void Conversation::contentSent(Clock::time_point now) {
    if (step_ != Step::DataEnd) {
        step_ = Step::Content;
        wait_ = Wait::Content;
    }
    lastProgress_ = now;
}

void Conversation::contentFinished(Clock::time_point now) {
    step_ = Step::DataEnd;
    wait_ = Wait::DataEnd;
    lastProgress_ = now;
}

void Conversation::startedInTls() {
    tlsActive_ = true;
}

std::pair<Limit, Clock::time_point> Conversation::limitInForce() const {
    std::pair<Limit, Clock::time_point> earliest{Limit::Reply, Clock::time_point::max()};
    const auto consider = [&](Limit limit, Clock::time_point end) {
        if (end < earliest.second)
            earliest = {limit, end};
    };
    switch (wait_) {
    case Wait::Reply:
        consider(Limit::Reply,
                 waitStarted_ + (quitting_ ? std::min(waits_.reply, waits_.quit) : waits_.reply));
        break;
    case Wait::Content:
        consider(Limit::Content, lastProgress_ + waits_.reply);
        break;
    case Wait::DataEnd:
        consider(Limit::DataEnd, lastProgress_ + waits_.dataEnd);
        break;
    case Wait::None:
        break;
    }
    if (!connected_)
        consider(Limit::Connect, started_ + waits_.connect);
    return earliest;
}

bool Conversation::overdue(Clock::time_point now) {
    if (!expired_) {
        const auto [limit, end] = limitInForce();
        if (now < end)
            return false;
        expired_ = std::make_pair(limit, step_);
    }
    return true;
}

std::pair<Limit, Step> Conversation::expiredWait() const {
    return expired_ ? *expired_ : std::make_pair(limitInForce().first, step_);
}

// One line of the EHLO reply: "AUTH PLAIN LOGIN" or the older "AUTH=PLAIN LOGIN", "STARTTLS",
// "SIZE 10485760".
void Conversation::noteExtension(std::string_view text) {
    if (isVerb(text, "STARTTLS")) {
        startTlsOffered_ = true;
    } else if (isVerb(text, "SIZE")) {
        std::uint64_t limit = 0;
        const std::string_view number = text.substr(std::min<std::size_t>(5, text.size()));
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), limit);
        // A number too large to read is no limit that a message could reach.
        sizeLimit_ = error == std::errc() && end == number.data() + number.size() ? limit : 0;
    } else if (text.size() >= 5 && isVerb(text.substr(0, 4), "AUTH") &&
               (text[4] == ' ' || text[4] == '=')) {
        authOffered_ = true;
        mechanisms_.emplace_back(text.substr(5));
    }
}

bool isSizeRefusal(const Reply& reply) {
    const std::string text = asciiLowered(reply.text);
    const auto has = [&](std::string_view part) { return text.find(part) != std::string::npos; };
    // RFC 3463: X.3.4 message too big for system, X.2.3 message length exceeds administrative
    // limit, X.2.2 mailbox full.
    const bool sizeCode = text.size() >= 5 && (text[0] == '4' || text[0] == '5') &&
                          (text.substr(1, 4) == ".3.4" || text.substr(1, 4) == ".2.3");
    if (reply.code >= 400 && reply.code < 600 && sizeCode)
        return true;
    // A 552 for too many recipients (5.5.3; RFC 5321 allows it for servers of old) is no size.
    if (reply.code == 552)
        return !text.starts_with("5.2.2") && !text.starts_with("5.5.3") &&
               !has("too many recipients");
    if (reply.code == 452)
        return has("size") || has("too big") || has("too large") || has("exceed");
    return false;
}

} // namespace fumikura::smtp
