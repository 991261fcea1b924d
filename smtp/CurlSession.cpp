#include "CurlSession.h"

#include "Conversation.h"
#include "FailureTexts.h"
#include "GreetingName.h"
#include "NetworkAddress.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <curl/curl.h>
#include <exception>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace fumikura::smtp {

namespace {

// The longest pause between two looks at the clock while libcurl waits for the network; shorter
// when the user watches the send and may cancel it, who is to see it stop at once.
constexpr int pollIntervalMs = 250;
constexpr int userPollIntervalMs = 50;

// The shortest time between two reports of the bytes sent (Transport::progress).
constexpr auto progressInterval = std::chrono::milliseconds(100);

void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long long milliseconds(std::chrono::seconds value) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(value).count();
}

// OpenSSL's verification result (X509_V_ERR_*) as the texts tell it. A chain OpenSSL refuses ends
// the handshake with its own result; libcurl checks the host name itself after the handshake, and
// a name it refuses leaves 0 or 1 (X509_V_ERR_UNSPECIFIED, its "not verified yet").
CertificateProblem certificateProblem(long verifyResult) {
    switch (verifyResult) {
    case 0:
    case 1:
    case 62: // X509_V_ERR_HOSTNAME_MISMATCH
    case 64: // X509_V_ERR_IP_ADDRESS_MISMATCH
        return CertificateProblem::WrongName;
    case 9: // X509_V_ERR_CERT_NOT_YET_VALID
        return CertificateProblem::NotYetValid;
    case 10: // X509_V_ERR_CERT_HAS_EXPIRED
        return CertificateProblem::Expired;
    default: // unknown issuer, self-signed and the like
        return CertificateProblem::Untrusted;
    }
}

// libcurl's result for a transfer that failed below SMTP, without libcurl's vocabulary.
ConnectionFailure describe(CURLcode code, long osError, long verifyResult) {
    using Kind = ConnectionFailure::Kind;
    ConnectionFailure failure;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        failure.kind = Kind::HostNotFound;
        break;
    case CURLE_COULDNT_CONNECT:
        failure.kind = osError == ECONNREFUSED ? Kind::Refused : Kind::Unreachable;
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
        failure.kind = Kind::Certificate;
        failure.certificate = certificateProblem(verifyResult);
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_USE_SSL_FAILED:
        failure.kind = Kind::Tls;
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_PARTIAL_FILE:
        failure.kind = Kind::Dropped;
        break;
    default:
        failure.kind = Kind::Other;
        failure.libraryCode = static_cast<int>(code);
        break;
    }
    return failure;
}

Attempt failedWith(std::string text) {
    Attempt attempt;
    attempt.error = std::move(text);
    return attempt;
}

class Session {
public:
    Session(const ServerAddress& server, const Envelope& envelope, MessageSource& message,
            const Transport& transport, const Account& account, const Secret* password,
            bool stopWhenAuthOffered)
        : server_(server), envelope_(envelope), message_(message), total_(message.size()),
          transport_(transport), account_(account), password_(password),
          stopWhenAuthOffered_(stopWhenAuthOffered), waits_{transport.connectTimeout,
                                                            transport.replyTimeout,
                                                            transport.dataEndTimeout, Waits{}.quit,
                                                            transport.tcpConnectTimeout},
          conversation_(waits_, Clock::now()) {}

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ~Session() {
        if (multi_ != nullptr) {
            // A transfer left unfinished (an exception from a callback) is given up like any
            // other: taken down on open sockets, libcurl would end the message data.
            if (easy_ != nullptr)
                abandon();
            curl_multi_cleanup(multi_);
        }
        if (easy_ != nullptr)
            curl_easy_cleanup(easy_);
        curl_slist_free_all(recipients_);
    }

    Attempt run() {
        // The name for EHLO is looked up before libcurl starts, and DNS may take long or never
        // answer: the look-up goes on a thread of its own, which is left behind when the user
        // cancels or the connect wait runs out (Conversation's clock started with the session).
        // It holds only its own copies of the server's name and port.
        const std::optional<std::string> greeting = awaitLookup(
            [host = server_.host, port = server_.port] { return greetingNameFor(host, port); },
            [this] { return cancelRequested(transport_) || conversation_.overdue(Clock::now()); },
            std::chrono::milliseconds(userPollIntervalMs));
        if (!greeting) {
            if (cancelRequested(transport_))
                return failedWith(cancelledText());
            const auto [limit, step] = conversation_.expiredWait();
            return failedWith(timeoutText(server_, waits_, limit, step));
        }

        easy_ = curl_easy_init();
        multi_ = curl_multi_init();
        if (easy_ == nullptr || multi_ == nullptr || !configure(*greeting))
            return failedWith(transferSetupText());
        if (server_.implicitTls)
            conversation_.startedInTls();

        // The multi interface rather than curl_easy_perform(), so that this loop looks at the
        // conversation's clock and the user's cancel between libcurl's steps and can cut the
        // connection at once.
        curl_multi_add_handle(multi_, easy_);
        std::optional<CURLcode> result;
        while (true) {
            int running = 0;
            if (curl_multi_perform(multi_, &running) != CURLM_OK)
                return failedWith(transferInternalText());
            int left = 0;
            while (CURLMsg* info = curl_multi_info_read(multi_, &left)) {
                if (info->msg == CURLMSG_DONE)
                    result = info->data.result;
            }
            if (callbackError_) {
                abandon();
                std::rethrow_exception(callbackError_);
            }
            if (cut_ != Cut::None) {
                abandon();
                return cutShort();
            }
            if (!endReleased_ && cancelRequested(transport_)) {
                abandon();
                return failedWith(cancelledText());
            }
            if (result)
                break;
            // Bytes that went while the last reports were held back, as the message stalls.
            if (reported_.stage == Progress::Stage::Sending)
                report(Progress::Stage::Sending, false);
            if (endReached_ && !endReleased_) {
                // Every byte of the message has gone; the end of data is next. This is the last
                // moment at which the user can take the mail back.
                report(Progress::Stage::Sending, true);
                if (cancelRequested(transport_)) {
                    abandon();
                    return failedWith(cancelledText());
                }
                endReleased_ = true;
                conversation_.contentFinished(Clock::now());
                report(Progress::Stage::Waiting, true);
                if (curl_easy_pause(easy_, CURLPAUSE_CONT) != CURLE_OK) {
                    abandon(); // still before the end of data
                    return failedWith(transferInternalText());
                }
                continue;
            }
            if (conversation_.overdue(Clock::now())) {
                abandon();
                const auto [limit, step] = conversation_.expiredWait();
                return failedWith(timeoutText(server_, waits_, limit, step, remotePort25()));
            }
            watchTcpConnections(Clock::now());
            const auto untilLimit = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::min(conversation_.limitInForce().second, nextTcpDeadline()) - Clock::now());
            const int interval = transport_.cancel != nullptr || transport_.progress
                                     ? userPollIntervalMs
                                     : pollIntervalMs;
            const int waitMs = static_cast<int>(
                std::clamp<std::chrono::milliseconds::rep>(untilLimit.count() + 1, 1, interval));
            curl_multi_poll(multi_, nullptr, 0, waitMs, nullptr);
        }
        return finished(*result);
    }

private:
    // On a submission server that has offered AUTH inside TLS, a connection without a password
    // goes no further: the server would most likely refuse the recipients. onDebug() cuts it as
    // soon as the EHLO reply that offers AUTH is complete.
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
        } else if (code == CURLE_USE_SSL_FAILED) {
            // STARTTLS was not offered or was refused where TLS is required: libcurl stopped
            // before AUTH and MAIL FROM.
            attempt.error = notEncryptedText(
                server_, reply && reply->step == Step::StartTls ? &*reply : nullptr,
                password_ != nullptr);
        } else if (password_ != nullptr && code == CURLE_LOGIN_DENIED && !reply) {
            attempt.error = mechanismText(server_, conversation_.mechanisms());
        } else {
            attempt.error = failureText(code);
        }
        return attempt;
    }

    std::string failureText(CURLcode code) const {
        // A failing reply explains the failure better than libcurl's code, which is the same for
        // a refused command and a dropped connection.
        if (const auto& reply = conversation_.failingReply()) {
            return isSizeRefusal(*reply) ? tooLargeText(server_, total_, 0, &*reply)
                                         : replyText(server_, *reply, remotePort25());
        }
        // No address answered within the wait for the TCP connection.
        if (code == CURLE_COULDNT_CONNECT && tcpGivenUp_)
            return timeoutText(server_, waits_, Limit::TcpConnect, Step::Greeting, remotePort25());
        if (code == CURLE_OPERATION_TIMEDOUT || code == CURLE_ABORTED_BY_CALLBACK) {
            const auto [limit, step] = conversation_.expiredWait();
            return timeoutText(server_, waits_, limit, step, remotePort25());
        }
        long osError = 0;
        curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &osError);
        long verifyResult = 0;
        curl_easy_getinfo(easy_, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
        return connectionFailureText(server_, describe(code, osError, verifyResult),
                                     conversation_.step(), remotePort25());
    }

    // Connection, TLS, envelope, sign-in and waits; `greeting` is the name for EHLO and HELO.
    bool configure(const std::string& greeting) {
        bool ok = true;
        const auto set = [&](CURLoption option, auto value) {
            ok = ok && curl_easy_setopt(easy_, option, value) == CURLE_OK;
        };
        // The URL's path is the name libcurl gives in EHLO and HELO (GreetingName.h).
        const std::string url = server_.url() + greetingUrlPath(greeting);
        set(CURLOPT_URL, url.c_str());
        set(CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        // Straight to the user's server: proxy settings in the environment are meant for the web.
        set(CURLOPT_PROXY, "");
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_FORBID_REUSE, 1L);

        // TLS as CurlSession.h states it. CURLUSESSL_ALL where TLS is required: libcurl then
        // stops before AUTH and MAIL FROM when the server does not start TLS.
        tlsRequired_ = isSubmission(server_, transport_) || password_ != nullptr;
        set(CURLOPT_USE_SSL, static_cast<long>(tlsRequired_ ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        if (!transport_.caFile.empty()) {
            set(CURLOPT_CAINFO, transport_.caFile.c_str());
            set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        }

        // The waits (Conversation.h). The connection (greeting and STARTTLS included) is bounded
        // by libcurl and by the conversation's own clock; each reply, each stall while sending and
        // the wait after the end of data only by the conversation's clock, because libcurl has
        // one response time-out for all replies, which here is only the last line of defence.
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
        // Every recipient is tried, so that the text can name every one the server refuses; the
        // connection is cut before DATA when it refused any (onDebug()).
#if LIBCURL_VERSION_NUM >= 0x080200
        set(CURLOPT_MAIL_RCPT_ALLOWFAILS, 1L);
#else
        set(CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
#endif
        set(CURLOPT_UPLOAD, 1L);
        set(CURLOPT_READFUNCTION, &Session::onRead);
        set(CURLOPT_READDATA, this);
        // No CURLOPT_INFILESIZE: with a size, libcurl ends the data by itself once it has written
        // that many bytes (counting the dots it doubles), and onRead() could not hold the end of
        // data back for a last look at the cancel. MAIL FROM goes without SIZE= then: the size
        // the server announces is checked before it (checkSize()).
        return ok;
    }

    // Why the session cut the connection from inside one of libcurl's calls, before libcurl could
    // send what it would send next.
    enum class Cut {
        None,
        WrongService,      // the first line was no SMTP greeting
        RefusedRecipients, // every recipient has been answered, and some refused: before DATA
        TooLarge,          // larger than the server's SIZE: before MAIL FROM, or right after it
        NeedsPassword,     // the server offered AUTH inside TLS, and a password comes first
        Unreadable,        // the message could not be read on (unreadable_): before its end
    };

    // Shuts the sockets at once, from inside libcurl's call: whatever libcurl writes next fails.
    // run() takes the transfer down once libcurl has returned.
    void cut(Cut why) {
        if (cut_ != Cut::None)
            return;
        cut_ = why;
        for (const OpenSocket& open : sockets_)
            ::shutdown(open.socket, SHUT_RDWR);
    }

    // How a connection cut by cut() ended.
    Attempt cutShort() const {
        switch (cut_) {
        case Cut::WrongService:
            return failedWith(wrongServiceText(server_, *conversation_.otherService()));
        case Cut::RefusedRecipients:
            return refusedRecipients();
        case Cut::TooLarge:
            return failedWith(tooLargeText(server_, total_, conversation_.sizeLimit(), nullptr));
        case Cut::Unreadable:
            return failedWith(unreadable_);
        case Cut::NeedsPassword: {
            // Nothing of the envelope went: the next connection signs in first.
            Attempt attempt;
            attempt.result = Attempt::Result::NeedsPassword;
            attempt.tls = true;
            return attempt;
        }
        case Cut::None:
            break;
        }
        return failedWith(transferInternalText());
    }

    bool tooLarge() const {
        const std::uint64_t limit = conversation_.sizeLimit();
        return limit > 0 && total_ > limit;
    }

    // Cuts the connection before MAIL FROM (and before AUTH) when the EHLO reply that just came
    // announced a size the message exceeds: the last EHLO reply before MAIL FROM, that is, one
    // inside TLS, or one where no TLS will follow. Where TLS is required but not yet under way,
    // libcurl stops at the TLS first, which is the graver failure.
    void checkSize() {
        if (!conversation_.helloAnswered() || !tooLarge())
            return;
        if (conversation_.tlsActive() || (!tlsRequired_ && !conversation_.startTlsOffered()))
            cut(Cut::TooLarge);
    }

    // How the connection ended that some recipients refused.
    Attempt refusedRecipients() const {
        const std::vector<Reply>& refused = conversation_.refusedRecipients();
        for (const Reply& reply : refused) {
            if (isSizeRefusal(reply))
                return failedWith(tooLargeText(server_, total_, 0, &reply));
            // The server wants a sign-in before it takes any recipient.
            if (reply.code == 530) {
                Attempt attempt;
                attempt.result = Attempt::Result::NeedsPassword;
                attempt.error = quotedReply(reply);
                attempt.tls = conversation_.tlsActive();
                attempt.signedIn = conversation_.signedIn();
                return attempt;
            }
        }
        return failedWith(
            refusedRecipientsText(server_, refused, envelope_.recipients.size(), remotePort25()));
    }

    // Tells transport_.progress where the send is: always when the stage changes or when
    // `always`, otherwise at most once every progressInterval.
    void report(Progress::Stage stage, bool always) {
        if (!transport_.progress)
            return;
        const Clock::time_point now = Clock::now();
        if (stage == reported_.stage && sent_ == reported_.sent)
            return; // nothing new
        if (stage == reported_.stage && !always && now - lastReport_ < progressInterval)
            return;
        reported_ = Progress{stage, sent_, total_};
        lastReport_ = now;
        transport_.progress(reported_);
    }

    // Gives the conversation up: the sockets are shut first, so that the server sees the
    // connection end at once and nothing libcurl might still write while the transfer is taken
    // down (the end of the message data above all, which would make a truncated message count
    // as complete) can reach it.
    void abandon() {
        for (const OpenSocket& open : sockets_)
            ::shutdown(open.socket, SHUT_RDWR);
        curl_multi_remove_handle(multi_, easy_);
    }

    // The one place where the message's bytes are taken for libcurl.
    static size_t onRead(char* buffer, size_t size, size_t count, void* data) {
        auto* self = static_cast<Session*>(data);
        // Not one byte of the message on a connection that is to be cut for the sign-in.
        if (self->wantsPasswordFirst())
            return CURL_READFUNC_ABORT;
        // libcurl asks for more only once it has written what it had: sent_ bytes have gone.
        // Nothing the report throws may cross libcurl: it is thrown again from run().
        if (!self->endReleased_) {
            try {
                self->report(Progress::Stage::Sending, false);
            } catch (...) {
                self->callbackError_ = std::current_exception();
                return CURL_READFUNC_ABORT;
            }
        }
        std::size_t length = 0;
        try {
            Outcome<std::size_t> read = self->message_.read(buffer, size * count);
            if (!read) {
                // Not one more byte of a message that is not the one built, and above all not the
                // end of data: the connection is cut here, inside libcurl's call.
                self->unreadable_ = read.error();
                self->cut(Cut::Unreadable);
                return CURL_READFUNC_ABORT;
            }
            length = read.value();
        } catch (...) {
            self->callbackError_ = std::current_exception();
            return CURL_READFUNC_ABORT;
        }
        if (length == 0) {
            // The end of data follows as soon as this returns 0. The transfer pauses here instead,
            // so that run() can look at the user's cancel once more before the message is complete.
            if (!self->endReleased_) {
                self->endReached_ = true;
                return CURL_READFUNC_PAUSE;
            }
            return 0;
        }
        self->sent_ += length;
        return length;
    }

    static int onDebug(CURL*, curl_infotype type, char* text, size_t size, void* data) {
        auto* self = static_cast<Session*>(data);
        const std::string_view bytes(text, size);
        switch (type) {
        case CURLINFO_HEADER_OUT:
            self->conversation_.commandSent(bytes, Clock::now());
            // Late, when no EHLO reply could tell before (checkSize()): nothing follows MAIL FROM.
            if (self->conversation_.step() == Step::MailFrom && self->tooLarge())
                self->cut(Cut::TooLarge);
            break;
        case CURLINFO_HEADER_IN:
            self->conversation_.replyLine(bytes);
            // libcurl would wait for a greeting that never comes, to the end of the wait.
            if (self->conversation_.otherService())
                self->cut(Cut::WrongService);
            self->checkSize();
            // Here, inside libcurl's reading of the reply, and not once libcurl has returned:
            // libcurl answers a complete EHLO reply with MAIL FROM before it returns, and a
            // submission server refuses the sender or the recipients of a client that has not
            // signed in, which a provider may count against the user as a failed attempt.
            if (self->wantsPasswordFirst())
                self->cut(Cut::NeedsPassword);
            // All or nobody: libcurl would go on with DATA for the recipients it has.
            if (self->conversation_.recipientsAnswered() == self->envelope_.recipients.size() &&
                !self->conversation_.refusedRecipients().empty())
                self->cut(Cut::RefusedRecipients);
            break;
        case CURLINFO_DATA_OUT:
            self->conversation_.contentSent(Clock::now());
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
        // Nothing transport_.isLocalAddress throws may cross libcurl: it is thrown again from
        // run().
        try {
            if (!self->isLocal(*address))
                self->remoteAddress_ = true;
        } catch (...) {
            self->callbackError_ = std::current_exception();
            return CURL_SOCKET_BAD;
        }
        const curl_socket_t socket =
            ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (socket != CURL_SOCKET_BAD)
            self->sockets_.push_back(OpenSocket{socket, Clock::now()});
        return socket;
    }

    static int onCloseSocket(void* data, curl_socket_t socket) {
        auto* self = static_cast<Session*>(data);
        std::erase_if(self->sockets_,
                      [&](const OpenSocket& open) { return open.socket == socket; });
        return ::close(socket);
    }

    // Whether the address libcurl is about to connect to lies on the local network
    // (Transport::isLocalAddress). An address of a family other than IPv4 and IPv6 counts as
    // local: it is no way to another network.
    bool isLocal(const curl_sockaddr& address) const {
        char text[INET6_ADDRSTRLEN] = "";
        const void* bytes = nullptr;
        if (address.family == AF_INET)
            bytes = &reinterpret_cast<const sockaddr_in*>(&address.addr)->sin_addr;
        else if (address.family == AF_INET6)
            bytes = &reinterpret_cast<const sockaddr_in6*>(&address.addr)->sin6_addr;
        if (bytes == nullptr || ::inet_ntop(address.family, bytes, text, sizeof text) == nullptr)
            return true;
        return transport_.isLocalAddress ? transport_.isLocalAddress(text)
                                         : isLocalNetworkAddress(text);
    }

    // Whether the advice for a blocked port 25 (OP25B) applies: the connection went to the port
    // of relay of an address outside the local network.
    bool remotePort25() const {
        return server_.port == transport_.relayPort && remoteAddress_;
    }

    // Notes the sockets whose connection the server has answered, and shuts each one that has
    // waited waits_.tcpConnect without an answer: libcurl then tries the server's next address,
    // or fails. libcurl's own connect time-out cannot do this: it covers the greeting, EHLO and
    // STARTTLS as well, which deserve a longer wait.
    void watchTcpConnections(Clock::time_point now) {
        for (OpenSocket& open : sockets_) {
            if (open.connected || open.givenUp)
                continue;
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            if (::getpeername(open.socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
                open.connected = true;
            } else if (now - open.opened >= waits_.tcpConnect) {
                ::shutdown(open.socket, SHUT_RDWR);
                open.givenUp = true;
                tcpGivenUp_ = true;
            }
        }
    }

    // When the next socket that waits for its connection is to be given up; max() for none.
    Clock::time_point nextTcpDeadline() const {
        Clock::time_point next = Clock::time_point::max();
        for (const OpenSocket& open : sockets_) {
            if (!open.connected && !open.givenUp)
                next = std::min(next, open.opened + waits_.tcpConnect);
        }
        return next;
    }

    const ServerAddress& server_;
    const Envelope& envelope_;
    MessageSource& message_;
    const std::uint64_t total_; // the message's size
    const Transport& transport_;
    const Account& account_;
    const Secret* const password_;
    const bool stopWhenAuthOffered_;
    const Waits waits_;
    Conversation conversation_;
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    curl_slist* recipients_ = nullptr;
    std::string sender_;
    std::uint64_t sent_ = 0;
    bool endReached_ = false;  // every byte has gone; the transfer waits before the end of data
    bool endReleased_ = false; // the end of data may go: the mail can no longer be taken back
    Progress reported_;        // the last report; deliver() has reported Connecting
    Clock::time_point lastReport_;
    std::exception_ptr callbackError_; // thrown by transport_.progress inside libcurl's call
    Cut cut_ = Cut::None;
    std::string unreadable_;   // why the message could not be read on (Cut::Unreadable)
    bool tlsRequired_ = false; // set by configure()
    // A socket libcurl connects through, and how its TCP connection goes.
    struct OpenSocket {
        curl_socket_t socket;
        Clock::time_point opened;
        bool connected = false; // the server answered
        bool givenUp = false;   // shut by watchTcpConnections()
    };
    std::vector<OpenSocket> sockets_;
    bool remoteAddress_ = false; // an address tried lies outside the local network
    bool tcpGivenUp_ = false;    // watchTcpConnections() shut a socket that waited too long
};

} // namespace

Attempt sendOnConnection(const ServerAddress& server, const Envelope& envelope,
                         MessageSource& message, const Transport& transport, const Account& account,
                         const Secret* password, bool stopWhenAuthOffered) {
    initCurl();
    Session session(server, envelope, message, transport, account, password, stopWhenAuthOffered);
    return session.run();
}

} // namespace fumikura::smtp
