#pragma once

#include "Conversation.h"
#include "MessageSource.h" // cancelledText()
#include "ServerAddress.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Every Japanese text (UTF-8) with which a send ends after its fields, its attachment and its
// message have been accepted: what the server answered, the wait that ran out, the connection and
// TLS failures, the sign-in, the user's cancel and the component's own faults. The texts of a
// refused field stay with the parsers that refuse it (ServerAddress.h, Recipients.h,
// Attachment.h, MimeBuilder.h). Pure: nothing here knows libcurl or its codes; the connection
// (CurlSession.cpp) describes its failures with the types below.
namespace fumikura::smtp {

// How every text names the server: 送信サーバー「host」, or 「host:port」 off port 25.
std::string serverName(const ServerAddress& server);

// The step as the texts name it: "RCPT TO（宛先の通知）" and the like.
std::string stepName(Step step);

// `reply` as the texts quote it: its code, then its text made fit to show (well-formed UTF-8, no
// control characters, cut after 300 bytes with "…"); "535 5.7.8 Authentication failed".
std::string quotedReply(const Reply& reply);

// What a refusal most likely means and what to do about it, in plain Japanese for a family, one
// or two sentences ending in "。"; empty for a reply it does not know. Chosen from one table by
// the words of the reply's text, its enhanced status code (RFC 3463: "5.7.1" at the start of the
// text), its reply code, and the step it answered: a relay that wants a sign-in, a sender address
// the provider does not accept, a recipient that does not exist, a full mailbox, a wrong password
// or a missing sign-in, a message refused as spam or by policy, a sender's domain that is not
// authenticated (SPF, DKIM, DMARC), too many recipients, the greeting name refused (which Postfix
// reports at RCPT TO), greylisting and other temporary refusals, and a server that is busy or
// closing (421).
std::string replyExplanation(const Reply& reply);

// The server refused `reply.step` with `reply`: first what the reply most likely means
// (replyExplanation()), then names the refused address for MAIL FROM and RCPT TO and quotes the
// reply, and for a temporary failure (4xx) that has no explanation says to try again later. A
// reply with no explanation gets exactly the text it got before the table existed.
// `remotePort25`: the connection went to port 25 of an address outside the local network
// (Transport::relayPort, Transport::isLocalAddress); a relay refused there also points to port
// 587, as port25BlockedText() does.
std::string replyText(const ServerAddress& server, const Reply& reply, bool remotePort25 = false);

// The server refused the recipients of `refused` (replies to RCPT TO, each with its address), of
// `recipientCount` in all, and the send ended before DATA: first what the replies most likely
// mean (replyExplanation(), each once), then names each address whole with the server's reply,
// says that the mail went to nobody, the accepted recipients included, and, for the replies
// without an explanation, what to check. `remotePort25` as for replyText().
std::string refusedRecipientsText(const ServerAddress& server, const std::vector<Reply>& refused,
                                  std::size_t recipientCount, bool remotePort25 = false);

// Most providers in Japan block port 25 towards other networks (OP25B) and take their customers'
// mail on 587: "プロバイダーの多くは 25 番ポートでの送信をふさいでいます。設定の送信サーバーを
// 「host:587」にしてください。" with the server's host.
std::string port25BlockedText(const ServerAddress& server);

// The message of `messageBytes` is too large for the server: larger than the `limit` its EHLO
// announced (with `refusal` nullptr; nothing was sent), or refused with `refusal`, for which
// isSizeRefusal() holds. Gives the sizes in MB with one decimal (the message's rounded up, the
// limit's down, so that the one never looks as large as the other) and suggests a smaller
// attachment.
std::string tooLargeText(const ServerAddress& server, std::uint64_t messageBytes,
                         std::uint64_t limit, const Reply* refusal);

// The wait under `limit` ran out at `step`; `waits` gives the seconds the text names. A greeting
// that never came on a port of receiving (110, 143, 993, 995) is explained as wrongServiceText()
// explains it: those servers wait for TLS, or for the client, in silence. With `remotePort25`
// (see replyText()), a connection that was never made or never greeted (Limit::TcpConnect and
// Limit::Connect) ends with port25BlockedText().
std::string timeoutText(const ServerAddress& server, const Waits& waits, Limit limit, Step step,
                        bool remotePort25 = false);

// Why the server's certificate was not accepted.
enum class CertificateProblem {
    WrongName,   // it is for another host name or address
    NotYetValid, // its validity has not begun
    Expired,
    Untrusted, // no trusted authority issued it (unknown issuer, self-signed, …)
};

// A failure below SMTP, as the connection sorts its library's result.
struct ConnectionFailure {
    enum class Kind {
        HostNotFound, // the name could not be resolved
        Refused,      // the port refused the connection
        Unreachable,  // no connection for another reason
        Certificate,  // see `certificate`
        Tls,          // the TLS handshake failed, or TLS could not be started
        Dropped,      // the connection ended in the middle of the conversation
        Other,        // see `libraryCode`
    };
    Kind kind = Kind::Other;
    CertificateProblem certificate = CertificateProblem::Untrusted;
    // The library's number for the failure, shown to the user for Other ("libcurl のエラー 56").
    int libraryCode = 0;
};

// The connection failed with `failure` at `step`. A connection refused or not made to port 25 of
// an address outside the local network (`remotePort25`, see replyText()) also points to port 587
// with port25BlockedText(). A connection dropped before the greeting on a port of receiving is
// explained as in timeoutText().
std::string connectionFailureText(const ServerAddress& server, const ConnectionFailure& failure,
                                  Step step, bool remotePort25 = false);

// The server's first line was no SMTP greeting but `service`'s: the user named the port of another
// service. Says that this port is no SMTP server, that IMAP's 143 and 993 and POP3's 110 and 995
// are for receiving, and what to type instead (587 or smtps).
std::string wrongServiceText(const ServerAddress& server, Service service);

// The server wants a password, but the connection has no TLS: none was sent. Points to 587 and
// smtps.
std::string withoutTlsText(const ServerAddress& server);

// The connection had to be encrypted but could not be: the server did not offer STARTTLS, or
// refused it with `refusal` (nullptr when it was not offered). Nothing was sent, the password
// neither when there was one (`withPassword`). Names a network device that strips STARTTLS and a
// wrong port as the likely causes, and points to 587 and smtps.
std::string notEncryptedText(const ServerAddress& server, const Reply* refusal, bool withPassword);

// The server refused the password of `login` with `reply` (quotedReply()): the one the user
// `typed`, or else the kept one, which is gone now. Explains how to name a login that differs
// from the sender's address when `server` names none.
std::string refusedPasswordText(const ServerAddress& server, std::string_view login,
                                std::string_view reply, bool typed);

// The server offered only sign-in mechanisms other than PLAIN and LOGIN; `offered` as
// Conversation::mechanisms() gives them.
std::string mechanismText(const ServerAddress& server, const std::vector<std::string>& offered);

// The server still refused the message with `reply` (quotedReply()) on a connection that had a
// password: after accepting the sign-in when `signedIn`, otherwise without offering AUTH.
std::string stillNeedsSignInText(const ServerAddress& server, bool signedIn,
                                 std::string_view reply);

// The server wants a password, and this send has no way to get one (no Credentials).
std::string noPasswordText(const ServerAddress& server);

// libcurl could not be set up for the connection, or failed inside its transfer loop.
std::string transferSetupText();
std::string transferInternalText();

// Memory ran out, or another exception with `what` ended the send.
std::string outOfMemoryText();
std::string internalErrorText(std::string_view what);

} // namespace fumikura::smtp
