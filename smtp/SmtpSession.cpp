#include "SmtpSession.h"

#include "MailSyntax.h"
#include "Utf8.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <curl/curl.h>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace fumikura::smtp {

namespace {

using Clock = std::chrono::steady_clock;

// How much of a server reply an error text quotes.
constexpr std::size_t maxQuotedReply = 300;
// The longest pause between two looks at the clock while libcurl waits for the network.
constexpr int pollIntervalMs = 250;
// The longest wait for the reply to QUIT.
constexpr std::chrono::seconds quitTimeout{5};

void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The steps of the conversation, each named by what the client sent last.
enum class Step {
    Greeting, // nothing sent yet: waiting for the server's greeting
    Hello,    // EHLO or HELO
    StartTls,
    Authentication, // AUTH, for the sign-in that is to come
    MailFrom,
    RcptTo,
    Data,    // the DATA command
    Content, // the message itself is going out
    DataEnd, // the message has gone out; waiting for the server to take it
    Other,
};

// The step as the user reads it in an error text.
std::string stepName(Step step) {
    switch (step) {
    case Step::Greeting:
        return "接続直後のあいさつ";
    case Step::Hello:
        return "EHLO/HELO（あいさつ）";
    case Step::StartTls:
        return "STARTTLS（暗号化の開始）";
    case Step::Authentication:
        return "AUTH（認証）";
    case Step::MailFrom:
        return "MAIL FROM（差出人の通知）";
    case Step::RcptTo:
        return "RCPT TO（宛先の通知）";
    case Step::Data:
        return "DATA（本文送信の開始）";
    case Step::Content:
        return "本文の送信中";
    case Step::DataEnd:
        return "本文の送信終了";
    case Step::Other:
        break;
    }
    return "送信の途中";
}

// Which limit a wait runs under.
enum class Limit { Connect, Reply, Content, DataEnd };

struct Reply {
    int code = 0;
    std::string text; // the text of all its lines, joined by spaces
    Step step = Step::Other;
    std::string address; // the address of MAIL FROM or RCPT TO
};

// `text` fit to quote to the user: well-formed UTF-8, no control characters, not too long.
std::string quotable(std::string_view text) {
    std::string clean;
    for (const char c : utf8::sanitized(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F)
            clean += c;
    }
    if (clean.size() > maxQuotedReply) {
        std::size_t cut = maxQuotedReply;
        while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80)
            --cut;
        clean = clean.substr(0, cut) + "…";
    }
    return clean;
}

std::string_view withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// Follows the conversation through libcurl's debug output: the step it is at, the server's
// replies, and the wait that is running and until when it may last.
class Conversation {
public:
    explicit Conversation(const Transport& transport)
        : transport_(transport), started_(Clock::now()), waitStarted_(started_) {}

    // A command line went out. Only its verb is looked at, in place, and the address of MAIL FROM
    // and RCPT TO. The lines of an AUTH exchange carry the login and the password (in base64):
    // nothing of them is copied, not even their first word.
    void commandSent(std::string_view line) {
        wait_ = Wait::Reply;
        waitStarted_ = Clock::now();
        if (inAuthExchange_)
            return; // an answer to the server's challenge, not a command
        line = withoutLineEnd(line);
        address_.clear();
        if (isVerb(line, "EHLO") || isVerb(line, "HELO")) {
            step_ = Step::Hello;
            authOffered_ = false;
            helloTls_ = false;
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

    // A line of a reply came in.
    void replyLine(std::string_view line) {
        line = withoutLineEnd(line);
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
        if (step_ == Step::Hello && code >= 200 && code < 300)
            helloTls_ = tlsActive_;
        if (step_ == Step::StartTls && code >= 200 && code < 300)
            tlsActive_ = true; // libcurl stops the send when the handshake that follows fails
        if (step_ == Step::Authentication) {
            // 334 asks for the next line of the exchange; anything else ends it.
            inAuthExchange_ = code == 334;
            if (code >= 200 && code < 300)
                signedIn_ = true;
        }
        // The failing reply that counts is the last one not followed by a success: a refused
        // EHLO that libcurl follows with an accepted HELO is no failure.
        if (code >= 400 || code < 100)
            failingReply_ = std::move(reply);
        else
            failingReply_.reset();
    }

    // Some bytes of the message went out.
    void contentSent() {
        if (step_ != Step::DataEnd) {
            step_ = Step::Content;
            wait_ = Wait::Content;
        }
        lastProgress_ = Clock::now();
    }

    // The last bytes of the message have been handed to libcurl; what follows is the end of
    // data and the wait for the server to take the message.
    void contentFinished() {
        step_ = Step::DataEnd;
        wait_ = Wait::DataEnd;
        lastProgress_ = Clock::now();
    }

    // The limit of the wait that ends first, and when it ends.
    std::pair<Limit, Clock::time_point> limitInForce() const {
        std::pair<Limit, Clock::time_point> earliest{Limit::Reply, Clock::time_point::max()};
        const auto consider = [&](Limit limit, Clock::time_point end) {
            if (end < earliest.second)
                earliest = {limit, end};
        };
        switch (wait_) {
        case Wait::Reply:
            // Saying goodbye is not worth a long wait: the message has been taken or refused.
            consider(Limit::Reply,
                     waitStarted_ + (quitting_ ? std::min<std::chrono::seconds>(
                                                     transport_.replyTimeout, quitTimeout)
                                               : transport_.replyTimeout));
            break;
        case Wait::Content:
            consider(Limit::Content, lastProgress_ + transport_.replyTimeout);
            break;
        case Wait::DataEnd:
            consider(Limit::DataEnd, lastProgress_ + transport_.dataEndTimeout);
            break;
        case Wait::None:
            break;
        }
        if (!connected_)
            consider(Limit::Connect, started_ + transport_.connectTimeout);
        return earliest;
    }

    // Whether the wait has run out at `now`. Once it has, the conversation is given up for good:
    // this stays true, so that libcurl's goodbye is cut short too, and the wait and the step that
    // ran out are kept for the error text.
    bool overdue(Clock::time_point now) {
        if (!expired_) {
            const auto [limit, end] = limitInForce();
            if (now < end)
                return false;
            expired_ = std::make_pair(limit, step_);
        }
        return true;
    }

    // The wait that ran out and its step; or, when libcurl's own clock ran out first, the wait
    // running now.
    std::pair<Limit, Step> expiredWait() const {
        return expired_ ? *expired_ : std::make_pair(limitInForce().first, step_);
    }

    Step step() const { return step_; }
    const std::optional<Reply>& failingReply() const { return failingReply_; }

    // Whether the connection is inside TLS: from the first byte, or since the server agreed to
    // STARTTLS.
    bool tlsActive() const { return tlsActive_; }
    void startedInTls() { tlsActive_ = true; }
    // Whether the last EHLO reply offered AUTH and came inside TLS.
    bool authOfferedInTls() const { return authOffered_ && helloTls_; }
    // The mechanisms the last EHLO reply offered, as the server wrote them ("PLAIN LOGIN").
    const std::string& mechanisms() const { return mechanisms_; }
    // Whether the server accepted the sign-in (235).
    bool signedIn() const { return signedIn_; }

private:
    enum class Wait { None, Reply, Content, DataEnd };

    // Whether `line` starts with the command `verb` (in any letter case), followed by its end, a
    // space or a colon.
    static bool isVerb(std::string_view line, std::string_view verb) {
        if (line.size() < verb.size())
            return false;
        for (std::size_t i = 0; i < verb.size(); ++i) {
            if (asciiUpper(line[i]) != verb[i])
                return false;
        }
        return line.size() == verb.size() || line[verb.size()] == ' ' || line[verb.size()] == ':';
    }

    // One line of the EHLO reply: "AUTH PLAIN LOGIN", or the older "AUTH=PLAIN LOGIN".
    void noteExtension(std::string_view text) {
        if (text.size() < 5 || !isVerb(text.substr(0, 4), "AUTH") ||
            (text[4] != ' ' && text[4] != '='))
            return;
        authOffered_ = true;
        if (!mechanisms_.empty())
            mechanisms_ += ' ';
        mechanisms_ += quotable(text.substr(5));
    }

    const Transport& transport_;
    const Clock::time_point started_;
    Step step_ = Step::Greeting;
    Wait wait_ = Wait::Reply; // the greeting
    Clock::time_point waitStarted_;
    Clock::time_point lastProgress_;
    bool connected_ = false; // MAIL FROM has gone out: the connection phase is over
    bool quitting_ = false;  // QUIT has gone out
    std::optional<std::pair<Limit, Step>> expired_;
    bool tlsActive_ = false;
    bool helloTls_ = false;       // the last EHLO reply came inside TLS
    bool authOffered_ = false;    // the last EHLO reply offered AUTH
    bool inAuthExchange_ = false; // AUTH went out and the server has asked for more (334)
    bool signedIn_ = false;
    std::string mechanisms_;
    std::string address_;
    std::string pendingText_;
    std::optional<Reply> failingReply_;
};

// Why a server that wants a password gets none on this connection.
std::string withoutTlsText(const ServerAddress& server) {
    return "送信サーバー「" + server.display() +
           "」はログイン（パスワード）を求めていますが、この接続は暗号化（TLS）されていないため、"
           "パスワードを送りませんでした。暗号化されていない接続では、パスワードが盗み見られるおそ"
           "れがあります。メールは送信されていません。プロバイダーの案内を確かめ、「設定」で送信サ"
           "ーバー名を「" +
           server.host + ":587」か「smtps://" + server.host + "」のように指定してください。";
}

// Why the send ended when the server refused the password of `login` with `reply`: the typed
// one, or the kept one, which is gone now.
std::string refusedPasswordText(const ServerAddress& server, const std::string& login,
                                const std::string& reply, bool typed) {
    std::string text = "送信サーバー「" + server.display() + "」がログイン名「" +
                       utf8::visible(login) +
                       "」のパスワードを受け付けませんでした（サーバーの応答: " + reply +
                       "）。メールは送信されていません。";
    text += typed ? "パスワードを確かめて、もう一度送信してください。"
                  : "保存してあったパスワードは削除しました。もう一度送信すると、パスワードを尋ねま"
                    "す。";
    if (server.login.empty()) {
        text +=
            "ログイン名がメールアドレスと違うときは、「設定」で送信サーバー名を「smtp://ログイン"
            "名@" +
            server.display() + "」のように指定してください。";
    }
    return text;
}

// How one connection ended.
struct Attempt {
    enum class Result {
        Delivered,
        NeedsPassword,   // the server wants a sign-in that this connection did not make
        PasswordRefused, // the server refused the password as wrong (535)
        Failed,
    };
    Result result = Result::Failed;
    // Failed: the text for the user. NeedsPassword and PasswordRefused: the server's reply as the
    // text quotes it ("535 5.7.8 …"), or empty when the component itself stopped.
    std::string error;
    bool tls = false;      // the connection was inside TLS when it ended
    bool signedIn = false; // the server accepted the password

    static Attempt failed(std::string text) {
        Attempt attempt;
        attempt.error = std::move(text);
        return attempt;
    }
};

class Session {
public:
    // `password` is nullptr for a connection that does not sign in; otherwise it signs in as
    // `account.login`, inside TLS only. With `stopWhenAuthOffered`, a connection without a
    // password ends, before the message, once the server offers AUTH inside TLS.
    Session(const ServerAddress& server, const Envelope& envelope, std::string_view message,
            const Transport& transport, const Account& account, const Secret* password,
            bool stopWhenAuthOffered)
        : server_(server), envelope_(envelope), message_(message), transport_(transport),
          account_(account), password_(password), stopWhenAuthOffered_(stopWhenAuthOffered),
          conversation_(transport) {}

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ~Session() {
        if (multi_ != nullptr) {
            if (easy_ != nullptr)
                curl_multi_remove_handle(multi_, easy_);
            curl_multi_cleanup(multi_);
        }
        if (easy_ != nullptr)
            curl_easy_cleanup(easy_);
        curl_slist_free_all(recipients_);
    }

    Attempt run() {
        easy_ = curl_easy_init();
        multi_ = curl_multi_init();
        if (easy_ == nullptr || multi_ == nullptr || !configure())
            return Attempt::failed("送信の準備ができませんでした（libcurl を初期化できません）。");
        if (server_.implicitTls)
            conversation_.startedInTls();

        curl_multi_add_handle(multi_, easy_);
        std::optional<CURLcode> result;
        while (!result) {
            int running = 0;
            if (curl_multi_perform(multi_, &running) != CURLM_OK)
                return Attempt::failed("送信中に内部エラーが起きました（libcurl）。");
            int left = 0;
            while (CURLMsg* info = curl_multi_info_read(multi_, &left)) {
                if (info->msg == CURLMSG_DONE)
                    result = info->data.result;
            }
            if (wantsPasswordFirst()) {
                // Cut before the message: the next connection signs in first.
                if (!result)
                    abandon();
                Attempt attempt;
                attempt.result = Attempt::Result::NeedsPassword;
                attempt.tls = true;
                return attempt;
            }
            if (result)
                break;
            if (conversation_.overdue(Clock::now())) {
                abandon();
                return Attempt::failed(timeoutText(conversation_.expiredWait()));
            }
            const auto untilLimit = std::chrono::duration_cast<std::chrono::milliseconds>(
                conversation_.limitInForce().second - Clock::now());
            const int waitMs = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
                untilLimit.count() + 1, 1, pollIntervalMs));
            curl_multi_poll(multi_, nullptr, 0, waitMs, nullptr);
        }
        return finished(*result);
    }

private:
    // On a submission server that has offered AUTH inside TLS, a connection without a password
    // goes no further: the server would most likely refuse the recipients.
    bool wantsPasswordFirst() const {
        return password_ == nullptr && stopWhenAuthOffered_ && conversation_.authOfferedInTls();
    }

    // How the transfer ended, sorted for deliver().
    Attempt finished(CURLcode code) const {
        Attempt attempt;
        attempt.tls = conversation_.tlsActive();
        attempt.signedIn = conversation_.signedIn();
        if (code == CURLE_OK) {
            attempt.result = Attempt::Result::Delivered;
            return attempt;
        }
        const std::optional<Reply>& reply = conversation_.failingReply();
        const bool envelopeStep =
            reply && (reply->step == Step::MailFrom || reply->step == Step::RcptTo ||
                      reply->step == Step::Data);
        if (envelopeStep && reply->code == 530) {
            attempt.result = Attempt::Result::NeedsPassword;
            attempt.error = quotedReply(*reply);
        } else if (reply && reply->step == Step::Authentication && reply->code == 535) {
            attempt.result = Attempt::Result::PasswordRefused;
            attempt.error = quotedReply(*reply);
        } else if (password_ != nullptr && code == CURLE_USE_SSL_FAILED) {
            // STARTTLS was not offered or was refused: libcurl stopped before AUTH.
            attempt.error = withoutTlsText(server_);
        } else if (password_ != nullptr && code == CURLE_LOGIN_DENIED && !reply) {
            attempt.error = mechanismText();
        } else {
            attempt.error = failureText(code);
        }
        return attempt;
    }

    std::string mechanismText() const {
        const std::string offered = conversation_.mechanisms();
        return serverName() + "のログインの方式" +
               (offered.empty() ? std::string() : "（" + offered + "）") +
               "には対応していません（使えるのは PLAIN と LOGIN です）。メールは送信されていませ"
               "ん。";
    }

    // Connection, TLS, envelope, sign-in and waits.
    bool configure() {
        bool ok = true;
        const auto set = [&](CURLoption option, auto value) {
            ok = ok && curl_easy_setopt(easy_, option, value) == CURLE_OK;
        };
        const std::string url = server_.url();
        set(CURLOPT_URL, url.c_str());
        set(CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        // Straight to the user's server: proxy settings in the environment are meant for the web.
        set(CURLOPT_PROXY, "");
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_FORBID_REUSE, 1L);

        // smtps is TLS from the first byte. Otherwise STARTTLS whenever the server offers it; a
        // server that does not offer it gets the message in the clear, as mail between servers
        // does. Once STARTTLS is under way, a failed handshake or certificate stops the send.
        // With a password TLS is required, never merely tried: libcurl then stops before AUTH
        // when the server does not start TLS, so the password never crosses the network in the
        // clear.
        const bool tlsRequired = server_.implicitTls || password_ != nullptr;
        set(CURLOPT_USE_SSL, static_cast<long>(tlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        if (!transport_.caFile.empty()) {
            set(CURLOPT_CAINFO, transport_.caFile.c_str());
            set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        }

        // The waits. The connection (greeting and STARTTLS included) is bounded by libcurl and by
        // the conversation's own clock; each reply, each stall while sending and the wait after
        // the end of data only by the conversation's clock, because libcurl has one response
        // time-out for all replies, which here is only the last line of defence.
        set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(milliseconds(transport_.connectTimeout)));
        set(CURLOPT_SERVER_RESPONSE_TIMEOUT,
            static_cast<long>(
                std::max(transport_.replyTimeout, transport_.dataEndTimeout).count()));
        set(CURLOPT_NOPROGRESS, 0L);
        set(CURLOPT_XFERINFOFUNCTION, &Session::onProgress);
        set(CURLOPT_XFERINFODATA, this);

        // The sign-in, by PLAIN or LOGIN: with the password inside TLS, nothing stronger is
        // needed, and the older challenge mechanisms would make the server keep the password.
        // libcurl signs in only when the server offers AUTH.
        if (password_ != nullptr) {
            set(CURLOPT_USERNAME, account_.login.c_str());
            set(CURLOPT_PASSWORD, password_->c_str());
            set(CURLOPT_LOGIN_OPTIONS, "AUTH=PLAIN;AUTH=LOGIN");
        }

        // The conversation is followed through the debug output, which is never printed. The
        // lines of the sign-in pass through it too; Conversation copies nothing of them.
        set(CURLOPT_VERBOSE, 1L);
        set(CURLOPT_DEBUGFUNCTION, &Session::onDebug);
        set(CURLOPT_DEBUGDATA, this);

        // Own sockets, so that a conversation given up can be cut at once (see abandon()).
        set(CURLOPT_OPENSOCKETFUNCTION, &Session::onOpenSocket);
        set(CURLOPT_OPENSOCKETDATA, this);
        set(CURLOPT_CLOSESOCKETFUNCTION, &Session::onCloseSocket);
        set(CURLOPT_CLOSESOCKETDATA, this);

        sender_ = "<" + envelope_.sender + ">";
        set(CURLOPT_MAIL_FROM, sender_.c_str());
        for (const std::string& recipient : envelope_.recipients) {
            curl_slist* appended = curl_slist_append(recipients_, ("<" + recipient + ">").c_str());
            if (appended == nullptr)
                return false;
            recipients_ = appended;
        }
        set(CURLOPT_MAIL_RCPT, recipients_);
        set(CURLOPT_UPLOAD, 1L);
        set(CURLOPT_READFUNCTION, &Session::onRead);
        set(CURLOPT_READDATA, this);
        set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message_.size()));
        return ok;
    }

    static long long milliseconds(std::chrono::seconds value) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(value).count();
    }

    // Gives the conversation up: the sockets are shut first, so that the server sees the
    // connection end at once and nothing libcurl might still write while the transfer is taken
    // down (the end of the message data above all, which would make a truncated message count
    // as complete) can reach it.
    void abandon() {
        for (const curl_socket_t socket : sockets_)
            ::shutdown(socket, SHUT_RDWR);
        curl_multi_remove_handle(multi_, easy_);
    }

    static size_t onRead(char* buffer, size_t size, size_t count, void* data) {
        auto* self = static_cast<Session*>(data);
        // Not one byte of the message on a connection that is to be cut for the sign-in.
        if (self->wantsPasswordFirst())
            return CURL_READFUNC_ABORT;
        const std::size_t length = std::min(size * count, self->message_.size() - self->sent_);
        std::copy_n(self->message_.data() + self->sent_, length, buffer);
        self->sent_ += length;
        // libcurl knows the size and does not ask again after the last byte.
        if (self->sent_ == self->message_.size())
            self->conversation_.contentFinished();
        return length;
    }

    static int onDebug(CURL*, curl_infotype type, char* text, size_t size, void* data) {
        auto* self = static_cast<Session*>(data);
        const std::string_view bytes(text, size);
        switch (type) {
        case CURLINFO_HEADER_OUT:
            self->conversation_.commandSent(bytes);
            break;
        case CURLINFO_HEADER_IN:
            self->conversation_.replyLine(bytes);
            break;
        case CURLINFO_DATA_OUT:
            self->conversation_.contentSent();
            break;
        default:
            break;
        }
        return 0;
    }

    static int onProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        // libcurl calls this while it blocks for the reply to the end of data, where the loop in
        // run() does not get to look at the clock.
        auto* self = static_cast<Session*>(data);
        return self->conversation_.overdue(Clock::now()) ? 1 : 0;
    }

    static curl_socket_t onOpenSocket(void* data, curlsocktype, curl_sockaddr* address) {
        auto* self = static_cast<Session*>(data);
        const curl_socket_t socket =
            ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (socket != CURL_SOCKET_BAD)
            self->sockets_.push_back(socket);
        return socket;
    }

    static int onCloseSocket(void* data, curl_socket_t socket) {
        auto* self = static_cast<Session*>(data);
        self->sockets_.erase(std::remove(self->sockets_.begin(), self->sockets_.end(), socket),
                             self->sockets_.end());
        return ::close(socket);
    }

    std::string serverName() const { return "送信サーバー「" + server_.display() + "」"; }

    std::string port25Hint() const {
        if (server_.port != 25)
            return {};
        return "多くのプロバイダーはポート 25 "
               "への接続をふさいでいます。プロバイダーの案内を確かめ、"
               "「設定」で送信サーバー名を「" +
               server_.host + ":587」のように指定してください。";
    }

    std::string timeoutText(std::pair<Limit, Step> expired) const {
        const auto seconds = [](std::chrono::seconds value) {
            return std::to_string(value.count()) + " 秒";
        };
        const auto [limit, step] = expired;
        switch (limit) {
        case Limit::Connect:
            return serverName() + "に " + seconds(transport_.connectTimeout) +
                   "以内に接続できませんでした（" + stepName(step) + "で止まりました）。" +
                   port25Hint();
        case Limit::Reply:
            return serverName() + "から " + seconds(transport_.replyTimeout) +
                   "待っても応答がありませんでした（" + stepName(step) +
                   "）。メールは送信されていません。";
        case Limit::Content:
            return serverName() + "へ本文を送れないまま " + seconds(transport_.replyTimeout) +
                   "たちました。メールは送信されていません。";
        case Limit::DataEnd:
            return serverName() + "が本文を受け取った後、" + seconds(transport_.dataEndTimeout) +
                   "待っても返事がありませんでした。メールが届いたかどうかは分かりません。";
        }
        return {};
    }

    static std::string quotedReply(const Reply& reply) {
        std::string quoted = std::to_string(reply.code);
        if (!reply.text.empty())
            quoted += " " + quotable(reply.text);
        return quoted;
    }

    std::string replyText(const Reply& reply) const {
        const std::string quoted = quotedReply(reply);
        std::string text;
        if (reply.step == Step::RcptTo && !reply.address.empty()) {
            text = "宛先「" + utf8::visible(reply.address) + "」は" + serverName() +
                   "に受け付けられませんでした。";
        } else if (reply.step == Step::MailFrom && !reply.address.empty()) {
            text = "差出人のメールアドレス「" + utf8::visible(reply.address) + "」は" +
                   serverName() + "に受け付けられませんでした。";
        } else if (reply.step == Step::DataEnd) {
            text =
                serverName() + "がメールの受け取りを断りました（" + stepName(reply.step) + "）。";
        } else {
            text = serverName() + "が" + stepName(reply.step) + "でエラーを返しました。";
        }
        text += "サーバーの応答: " + quoted;
        if (reply.code >= 400 && reply.code < 500)
            text += "（一時的なエラーです。しばらくしてからもう一度送信してください。）";
        return text;
    }

    std::string failureText(CURLcode code) const {
        // A failing reply explains the failure better than libcurl's code, which is the same for
        // a refused command and a dropped connection.
        if (const auto& reply = conversation_.failingReply())
            return replyText(*reply);

        long osError = 0;
        curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &osError);
        long verifyResult = 0;
        curl_easy_getinfo(easy_, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
        const std::string step = stepName(conversation_.step());

        switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return serverName() + "が見つかりません。サーバー名が正しいか、インターネットにつな"
                                  "がっているかを確かめてください。";
        case CURLE_COULDNT_CONNECT:
            if (osError == ECONNREFUSED) {
                return serverName() + "のポート " + std::to_string(server_.port) +
                       " に接続できませんでした（接続を拒否されました）。" + port25Hint();
            }
            return serverName() +
                   "に接続できませんでした。インターネットへの接続を確かめてくださ"
                   "い。" +
                   port25Hint();
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_ABORTED_BY_CALLBACK:
            return timeoutText(conversation_.expiredWait());
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return certificateText(verifyResult);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_USE_SSL_FAILED:
            return serverName() + "と暗号化通信（TLS）を始められませんでした（" + step +
                   "）。サーバー名とポート番号を確かめてください。";
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_PARTIAL_FILE:
            return serverName() + "との接続が途中で切れました（" + step + "）。" +
                   (conversation_.step() == Step::DataEnd ? "メールが届いたかどうかは分かりません。"
                                                          : "メールは送信されていません。");
        default:
            return serverName() + "への送信に失敗しました（" + step + "、libcurl のエラー " +
                   std::to_string(static_cast<int>(code)) + "）。";
        }
    }

    std::string certificateText(long verifyResult) const {
        // OpenSSL's verification results (X509_V_ERR_*). A chain OpenSSL refuses ends the
        // handshake with its own result; libcurl checks the host name itself after the handshake,
        // and a name it refuses leaves 0 or 1 (X509_V_ERR_UNSPECIFIED, its "not verified yet").
        std::string why;
        switch (verifyResult) {
        case 0:
        case 1:
        case 62: // X509_V_ERR_HOSTNAME_MISMATCH
        case 64: // X509_V_ERR_IP_ADDRESS_MISMATCH
            why = "証明書がサーバー名「" + server_.host + "」のものではありません";
            break;
        case 9: // X509_V_ERR_CERT_NOT_YET_VALID
            why = "証明書の有効期間がまだ始まっていません";
            break;
        case 10: // X509_V_ERR_CERT_HAS_EXPIRED
            why = "証明書の有効期限が切れています";
            break;
        default: // unknown issuer, self-signed and the like
            why = "証明書が信頼できる認証局によるものではありません";
            break;
        }
        return serverName() + "の証明書を確認できませんでした（" + why +
               "）。接続先が本物のサーバーではないおそれがあるため、送信を中止しました。";
    }

    const ServerAddress& server_;
    const Envelope& envelope_;
    const std::string_view message_;
    const Transport& transport_;
    const Account& account_;
    const Secret* const password_;
    const bool stopWhenAuthOffered_;
    Conversation conversation_;
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    curl_slist* recipients_ = nullptr;
    std::string sender_;
    std::size_t sent_ = 0;
    std::vector<curl_socket_t> sockets_;
};

} // namespace

std::string deliver(const ServerAddress& server, const Envelope& envelope, std::string_view message,
                    const Transport& transport) {
    initCurl();
    Account account;
    account.host = server.host;
    account.port = server.port;
    account.login = server.login.empty() ? envelope.sender : server.login;
    account.server = server.display();
    Credentials* const credentials = transport.credentials;
    const bool submission =
        server.implicitTls ||
        std::find(transport.submissionPorts.begin(), transport.submissionPorts.end(),
                  server.port) != transport.submissionPorts.end();
    const std::string serverName = "送信サーバー「" + server.display() + "」";

    // A submission server almost always wants the sign-in: a kept password goes on the first
    // connection. Other servers are asked nothing until they refuse the message with 530, so
    // that a relay without sign-in never makes the program open the keyring.
    std::optional<Secret> password;
    bool lookedUp = false;
    bool typed = false;
    if (credentials != nullptr && submission) {
        password = credentials->saved(account);
        lookedUp = true;
    }

    while (true) {
        // Without credentials there is no password to fetch: the message goes without a sign-in,
        // and a server that insists says so.
        Session session(server, envelope, message, transport, account,
                        password ? &*password : nullptr, submission && credentials != nullptr);
        const Attempt attempt = session.run();
        if (attempt.signedIn && credentials != nullptr)
            credentials->accepted(account, *password);

        switch (attempt.result) {
        case Attempt::Result::Delivered:
            return {};
        case Attempt::Result::Failed:
            return attempt.error;
        case Attempt::Result::PasswordRefused:
            if (credentials != nullptr)
                credentials->refused(account);
            return refusedPasswordText(server, account.login, attempt.error, typed);
        case Attempt::Result::NeedsPassword:
            break;
        }

        if (password) {
            // Signed in, or offered no way to: the server still wants a sign-in.
            return serverName +
                   (attempt.signedIn ? "にログインしましたが、メールを受け付けませんでした。"
                                     : "がログインを求めましたが、ログインの方法（AUTH）を示しま"
                                       "せんでした。") +
                   "サーバーの応答: " + attempt.error + "。メールは送信されていません。";
        }
        if (!attempt.tls)
            return withoutTlsText(server); // before anyone is asked for the password
        if (credentials == nullptr) {
            return serverName + "がログイン（パスワード）を求めましたが、この送信ではパスワードを"
                                "使えません。メールは送信されていません。";
        }
        if (!lookedUp) {
            password = credentials->saved(account);
            lookedUp = true;
        }
        if (!password) {
            password = credentials->ask(account);
            typed = true;
            if (!password)
                return "送信を取り消しました";
        }
        // A new connection, which signs in before the message.
    }
}

} // namespace fumikura::smtp
