#include "FailureTexts.h"

#include "MailSyntax.h"
#include "RegularFiles.h"
#include "Utf8.h"

#include <algorithm>
#include <optional>

namespace fumikura::smtp {

namespace {

// How much of a server's text an error quotes: enough for any real reply, and no wall of text
// from a hostile one.
constexpr std::size_t maxQuotedReply = 300;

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

std::string seconds(std::chrono::seconds value) {
    return std::to_string(value.count()) + " 秒";
}

// port25BlockedText() where `remotePort25` says it applies.
std::string port25Hint(const ServerAddress& server, bool remotePort25) {
    return remotePort25 ? port25BlockedText(server) : std::string();
}

// The service of a port for receiving mail, or nothing.
const char* receivingService(int port) {
    switch (port) {
    case 143:
    case 993:
        return "IMAP";
    case 110:
    case 995:
        return "POP3";
    default:
        return nullptr;
    }
}

// What to type instead of a port that serves no SMTP; `orElse` names one more choice.
std::string sendingPortAdvice(const ServerAddress& server, const std::string& orElse = {}) {
    return "ポート 143 と 993（IMAP）、110 と 995（POP3）はメールを受信するためのものです。プロバイ"
           "ダーの案内で送信（SMTP）サーバーの名前とポート番号を確かめ、「設定」で送信サーバー名を"
           "「" +
           server.host + ":587」か「smtps://" + server.host + "」" + orElse +
           "のように指定してください。";
}

// A greeting that never came on a port for receiving mail, which waits in silence.
std::string receivingPortHint(const ServerAddress& server, Step step) {
    const char* service = receivingService(server.port);
    if (service == nullptr || step != Step::Greeting)
        return {};
    return "ポート " + std::to_string(server.port) + " はメールの受信（" + service +
           "）に使うもので、送信には使えません。" + sendingPortAdvice(server);
}

std::string certificateText(const ServerAddress& server, CertificateProblem problem) {
    std::string why;
    switch (problem) {
    case CertificateProblem::WrongName:
        why = "証明書がサーバー名「" + server.host + "」のものではありません";
        break;
    case CertificateProblem::NotYetValid:
        why = "証明書の有効期間がまだ始まっていません";
        break;
    case CertificateProblem::Expired:
        why = "証明書の有効期限が切れています";
        break;
    case CertificateProblem::Untrusted:
        why = "証明書が信頼できる認証局によるものではありません";
        break;
    }
    return serverName(server) + "の証明書を確認できませんでした（" + why +
           "）。接続先が本物のサーバーではないおそれがあるため、送信を中止しました。";
}

} // namespace

std::string serverName(const ServerAddress& server) {
    return "送信サーバー「" + server.display() + "」";
}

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

std::string quotedReply(const Reply& reply) {
    std::string quoted = std::to_string(reply.code);
    if (!reply.text.empty())
        quoted += " " + quotable(reply.text);
    return quoted;
}

namespace {

// What a refusal most likely means, as replyExplanation() tells it.
enum class Meaning {
    GreetingNameRefused,
    RelayNeedsSignIn,
    SenderNotAccepted,
    NoSuchRecipient,
    MailboxFull,
    WrongPassword,
    SignInNeeded,
    RefusedAsSpam,
    SenderDomainNotAuthenticated,
    TooManyRecipients,
    TryLater,
    ServerBusy,
};

std::string meaningText(Meaning meaning) {
    switch (meaning) {
    case Meaning::GreetingNameRefused:
        return "送信サーバーが、このパソコンが名乗った名前（接続のあいさつで送る名前）を受け付けま"
               "せんでした。宛先のメールアドレスのまちがいではありません。プロバイダーに問い合わせ"
               "るか、プロバイダーの送信用ポート 587 を使ってください。";
    case Meaning::RelayNeedsSignIn:
        return "このサーバーはログインしないと外部に送れません。プロバイダーの送信用ポート 587 と、"
               "パスワードを使ってください。";
    case Meaning::SenderNotAccepted:
        return "このサーバーは、差出人のメールアドレスを受け付けません。「設定」のメールアドレスが"
               "プロバイダーのものか確かめてください。";
    case Meaning::NoSuchRecipient:
        return "宛先のメールアドレスは存在しません。つづりにまちがいがないか確かめてください。";
    case Meaning::MailboxFull:
        return "相手のメールボックスがいっぱいで、これ以上受け取れません。電話など別の方法で相手に"
               "知らせるか、しばらくしてから送ってください。";
    case Meaning::WrongPassword:
        return "ログインできませんでした。パスワードとログイン名がまちがっていないか確かめてくださ"
               "い。";
    case Meaning::SignInNeeded:
        return "このサーバーで送るには、ログイン（パスワード）が必要です。";
    case Meaning::RefusedAsSpam:
        return "受け取る側のサーバーが、このメールを迷惑メールと判断したか、その決まりに合わない"
               "として受け取りを断りました。件名や本文、添付ファイルを見直すか、電話など別の方法で"
               "相手に知らせてください。";
    case Meaning::SenderDomainNotAuthenticated:
        return "受け取る側のサーバーが、差出人のメールアドレスのドメインを確かめられない（なりすま"
               "しのおそれがある）として受け取りを断りました。ほかのプロバイダーのメールアドレスを"
               "差出人にして、このサーバーから送るとこうなります。「設定」のメールアドレスを、この"
               "送信サーバーのプロバイダーのものにしてください。";
    case Meaning::TooManyRecipients:
        return "宛先が多すぎて、サーバーが一度に受け付けられる数を超えました。宛先を減らし、何通か"
               "に分けて送ってください。";
    case Meaning::TryLater:
        return "サーバーが一時的に受け取りを見合わせました（迷惑メール対策で、初めての相手からのメ"
               "ールをいったん断ることがあります）。しばらくしてからもう一度送信してください。";
    case Meaning::ServerBusy:
        return "サーバーが混み合っているか、止まる準備をしていて、一時的に受け付けられません。しば"
               "らくしてからもう一度送信してください。";
    }
    return {};
}

// The steps a row of the table applies to, as a set of bits.
constexpr unsigned bit(Step step) {
    return 1u << static_cast<unsigned>(step);
}
constexpr unsigned anyStep = ~0u;

// One row of the table below: the row fits a reply when every condition it names holds.
struct ExplanationRow {
    // Words the reply's text contains, in lower case; nullptr for any text.
    const char* words;
    // The enhanced status code, "5.7.1"; one that ends with "." ("4.7.") stands for every code
    // that starts so; nullptr for any code or none.
    const char* enhanced;
    // The reply code; 0 for any.
    int code;
    // The steps it may answer (bit()), or anyStep.
    unsigned steps;
    Meaning meaning;
};

// The table of what refusals mean. The first row that fits wins, so the order matters: the words
// that name the cause outright, whatever the codes; then the enhanced status codes (RFC 3463,
// RFC 7372 for the authentication of the sender's domain) from the narrowest to the widest; then
// the bare reply codes, for servers that give no enhanced code or one not listed here. A reply that
// fits no row keeps the text it had without the table.
constexpr ExplanationRow explanations[] = {
    // Postfix checks the greeting name at RCPT TO by default ("504 5.5.2 <name>: Helo command
    // rejected: need fully-qualified hostname"): the recipient is not at fault.
    {"helo command rejected", nullptr, 0, anyStep, Meaning::GreetingNameRefused},
    // Postfix checks the sender at RCPT TO too ("553 5.7.1 <taro@example.jp>: Sender address
    // rejected: not owned by user …").
    {"sender address rejected", nullptr, 0, anyStep, Meaning::SenderNotAccepted},
    {"relay access denied", nullptr, 0, anyStep, Meaning::RelayNeedsSignIn},
    {"relaying denied", nullptr, 0, anyStep, Meaning::RelayNeedsSignIn},
    {"relay not permitted", nullptr, 0, anyStep, Meaning::RelayNeedsSignIn},
    // qmail: "553 sorry, that domain isn't in my list of allowed rcpthosts (#5.7.1)".
    {"allowed rcpthosts", nullptr, 0, anyStep, Meaning::RelayNeedsSignIn},
    {"too many recipients", nullptr, 0, anyStep, Meaning::TooManyRecipients},
    {"user unknown", nullptr, 0, bit(Step::RcptTo), Meaning::NoSuchRecipient},
    {"unknown user", nullptr, 0, bit(Step::RcptTo), Meaning::NoSuchRecipient},
    {"no such user", nullptr, 0, bit(Step::RcptTo), Meaning::NoSuchRecipient},
    // Whatever enhanced code comes with it, 421 means the server is closing the connection.
    {nullptr, nullptr, 421, anyStep, Meaning::ServerBusy},
    // The sender's domain failed the receiver's checks: DKIM (5.7.20 to 5.7.22), SPF (5.7.23,
    // 5.7.24), several of them or DMARC (5.7.26; 5.7.509 at Microsoft).
    {nullptr, "5.7.20", 0, anyStep, Meaning::SenderDomainNotAuthenticated},
    {nullptr, "5.7.21", 0, anyStep, Meaning::SenderDomainNotAuthenticated},
    {nullptr, "5.7.22", 0, anyStep, Meaning::SenderDomainNotAuthenticated},
    {nullptr, "5.7.23", 0, anyStep, Meaning::SenderDomainNotAuthenticated},
    {nullptr, "5.7.24", 0, anyStep, Meaning::SenderDomainNotAuthenticated},
    {nullptr, "5.7.26", 0, anyStep, Meaning::SenderDomainNotAuthenticated},
    {nullptr, "5.7.509", 0, anyStep, Meaning::SenderDomainNotAuthenticated},
    {nullptr, "5.7.8", 0, anyStep, Meaning::WrongPassword},
    {nullptr, "5.7.0", 530, anyStep, Meaning::SignInNeeded},
    {nullptr, "5.7.0", 0, bit(Step::MailFrom) | bit(Step::RcptTo) | bit(Step::Data),
     Meaning::SignInNeeded},
    {nullptr, "5.7.1", 0, bit(Step::MailFrom), Meaning::SenderNotAccepted},
    {nullptr, "5.7.1", 0, bit(Step::RcptTo), Meaning::RelayNeedsSignIn},
    // Once the server has the whole message, a security or policy refusal is about its content.
    {nullptr, "5.7.", 0, bit(Step::DataEnd), Meaning::RefusedAsSpam},
    {nullptr, "5.1.1", 0, bit(Step::RcptTo), Meaning::NoSuchRecipient},
    {nullptr, "5.2.2", 0, anyStep, Meaning::MailboxFull},
    {nullptr, "4.2.2", 0, anyStep, Meaning::MailboxFull},
    {nullptr, "4.5.3", 0, anyStep, Meaning::TooManyRecipients},
    {nullptr, "5.5.3", 0, anyStep, Meaning::TooManyRecipients},
    // Greylisting ("451 4.7.1 Greylisting in action") and other temporary security refusals.
    {nullptr, "4.7.", 0, anyStep, Meaning::TryLater},
    {nullptr, nullptr, 535, anyStep, Meaning::WrongPassword},
    {nullptr, nullptr, 530, anyStep, Meaning::SignInNeeded},
    {nullptr, nullptr, 553, bit(Step::MailFrom), Meaning::SenderNotAccepted},
    {nullptr, nullptr, 550, bit(Step::MailFrom), Meaning::SenderNotAccepted},
    // Greylisting without an enhanced code ("450 4.2.0 … Greylisted" from Postgrey), and the
    // temporary local failures.
    {nullptr, nullptr, 450, anyStep, Meaning::TryLater},
    {nullptr, nullptr, 451, anyStep, Meaning::TryLater},
};

// The enhanced status code at the start of `text` (RFC 3463: class "2", "4" or "5", a subject
// and a detail of one to three digits each, then a space or the end), or empty.
std::string_view enhancedCode(std::string_view text) {
    if (text.empty() || (text[0] != '2' && text[0] != '4' && text[0] != '5'))
        return {};
    std::size_t at = 1;
    for (int field = 0; field < 2; ++field) { // the subject, then the detail
        if (at >= text.size() || text[at] != '.')
            return {};
        const std::size_t digits = ++at;
        while (at < text.size() && at - digits < 4 && isAsciiDigit(text[at]))
            ++at;
        if (at == digits || at - digits > 3)
            return {};
    }
    if (at < text.size() && text[at] != ' ')
        return {};
    return text.substr(0, at);
}

bool fits(const ExplanationRow& row, const Reply& reply, std::string_view lowered,
          std::string_view enhanced) {
    if ((row.steps & bit(reply.step)) == 0 || (row.code != 0 && row.code != reply.code))
        return false;
    if (row.words != nullptr && lowered.find(row.words) == std::string_view::npos)
        return false;
    if (row.enhanced != nullptr) {
        const std::string_view pattern(row.enhanced);
        if (pattern.ends_with('.') ? !enhanced.starts_with(pattern) : enhanced != pattern)
            return false;
    }
    return true;
}

std::optional<Meaning> meaningOf(const Reply& reply) {
    const std::string lowered = asciiLowered(reply.text);
    const std::string_view enhanced = enhancedCode(reply.text);
    for (const ExplanationRow& row : explanations) {
        if (fits(row, reply, lowered, enhanced))
            return row.meaning;
    }
    return std::nullopt;
}

// The explanation of `reply`, with port25BlockedText() after a relay refused on a remote port 25.
std::string explained(const ServerAddress& server, const Reply& reply, bool remotePort25) {
    const std::optional<Meaning> meaning = meaningOf(reply);
    if (!meaning)
        return {};
    std::string text = meaningText(*meaning);
    if (*meaning == Meaning::RelayNeedsSignIn)
        text += port25Hint(server, remotePort25);
    return text;
}

} // namespace

std::string replyExplanation(const Reply& reply) {
    const std::optional<Meaning> meaning = meaningOf(reply);
    return meaning ? meaningText(*meaning) : std::string();
}

std::string port25BlockedText(const ServerAddress& server) {
    return "プロバイダーの多くは 25 番ポートでの送信をふさいでいます。設定の送信サーバーを「" +
           server.host + ":587」にしてください。";
}

std::string replyText(const ServerAddress& server, const Reply& reply, bool remotePort25) {
    const std::string explanation = explained(server, reply, remotePort25);
    // What it means and what to do stand apart from the server's own words below them.
    std::string text = explanation.empty() ? explanation : explanation + "\n\n";
    if (reply.step == Step::RcptTo && !reply.address.empty()) {
        text += "宛先" + utf8::quoted(reply.address) + "は" + serverName(server) +
                "に受け付けられませんでした。";
    } else if (reply.step == Step::MailFrom && !reply.address.empty()) {
        text += "差出人のメールアドレス" + utf8::quoted(reply.address) + "は" + serverName(server) +
                "に受け付けられませんでした。";
    } else if (reply.step == Step::DataEnd) {
        text +=
            serverName(server) + "がメールの受け取りを断りました（" + stepName(reply.step) + "）。";
    } else {
        text += serverName(server) + "が" + stepName(reply.step) + "でエラーを返しました。";
    }
    text += "サーバーの応答: " + quotedReply(reply);
    // An explanation already says what to do.
    if (reply.code >= 400 && reply.code < 500 && explanation.empty())
        text += "（一時的なエラーです。しばらくしてからもう一度送信してください。）";
    return text;
}

std::string refusedRecipientsText(const ServerAddress& server, const std::vector<Reply>& refused,
                                  std::size_t recipientCount, bool remotePort25) {
    // The explanations first, each once: several recipients are mostly refused for one reason.
    std::string explanations;
    std::vector<Meaning> explainedMeanings;
    std::string list;
    // The advice of the text without the table, for the replies that have no explanation.
    bool permanent = false;
    bool temporary = false;
    // An address that does not exist: its explanation asks to check the spelling, and what to do
    // with the mail follows.
    bool misspelt = false;
    for (std::size_t i = 0; i < refused.size(); ++i) {
        if (i > 0)
            list += "、";
        list += utf8::quoted(refused[i].address) + "（サーバーの応答: " + quotedReply(refused[i]) +
                "）";
        const std::optional<Meaning> meaning = meaningOf(refused[i]);
        if (meaning) {
            if (std::find(explainedMeanings.begin(), explainedMeanings.end(), *meaning) ==
                explainedMeanings.end()) {
                explainedMeanings.push_back(*meaning);
                explanations += (explanations.empty() ? "" : "\n") +
                                explained(server, refused[i], remotePort25);
            }
            misspelt = misspelt || *meaning == Meaning::NoSuchRecipient;
        } else if (refused[i].code >= 400 && refused[i].code < 500) {
            temporary = true;
        } else {
            permanent = true;
        }
    }
    std::string text = (explanations.empty() ? explanations : explanations + "\n\n") + "宛先" +
                       list + "は" + serverName(server) + "に受け付けられませんでした。";
    const bool others = recipientCount > refused.size();
    text += others ? "受け付けられた宛先も含め、メールはだれにも送信されていません。"
                   : "メールは送信されていません。";
    if (permanent) {
        text += "宛先のメールアドレスのつづりにまちがいがないか確かめ";
        text += others ? "、まちがいを直すか、その宛先を外してから、もう一度送信してください。"
                       : "てください。";
    } else if (misspelt && others) {
        text += "まちがいを直すか、その宛先を外してから、もう一度送信してください。";
    }
    if (temporary)
        text +=
            "（一時的なエラーの宛先は、しばらくしてからもう一度送信すると届くことがあります。）";
    return text;
}

namespace {

// A size beside a limit: the message's rounded up and the limit's down, so that a message just
// over the limit never reads as equal to it.
std::string megabytes(std::uint64_t bytes, bool roundUp) {
    return sizeText(bytes, roundUp ? SizeRounding::up : SizeRounding::down);
}

} // namespace

std::string tooLargeText(const ServerAddress& server, std::uint64_t messageBytes,
                         std::uint64_t limit, const Reply* refusal) {
    std::string text =
        refusal != nullptr
            ? serverName(server) +
                  "が、メールが大きすぎるとして受け取りを断りました（サーバーの応答: " +
                  quotedReply(*refusal) + "）。このメールは " + megabytes(messageBytes, true) +
                  " あります。"
            : serverName(server) + "が受け取るメールは " + megabytes(limit, false) +
                  " までですが、このメールは " + megabytes(messageBytes, true) + " あります。";
    return text + "メールは送信されていません。添付ファイルを小さくしてから、もう一度送信してくださ"
                  "い（添付ファイルは、送るときに元の大きさの約 1.4 倍になります）。";
}

std::string timeoutText(const ServerAddress& server, const Waits& waits, Limit limit, Step step,
                        bool remotePort25) {
    switch (limit) {
    case Limit::TcpConnect:
        return serverName(server) + "のポート " + std::to_string(server.port) +
               " に接続できませ"
               "んでした（" +
               seconds(waits.tcpConnect) + "待っても応答がありませんでした）。" +
               (remotePort25
                    ? port25BlockedText(server)
                    : "サーバー名とポート番号、インターネットへの接続を確かめてください。");
    case Limit::Connect:
        return serverName(server) + "に " + seconds(waits.connect) +
               "以内に接続できませんでした（" + stepName(step) + "で止まりました）。" +
               port25Hint(server, remotePort25) + receivingPortHint(server, step);
    case Limit::Reply:
        return serverName(server) + "から " + seconds(waits.reply) +
               "待っても応答がありませんでした（" + stepName(step) +
               "）。メールは送信されていません。";
    case Limit::Content:
        return serverName(server) + "へ本文を送れないまま " + seconds(waits.reply) +
               "たちました。メールは送信されていません。";
    case Limit::DataEnd:
        return serverName(server) + "が本文を受け取った後、" + seconds(waits.dataEnd) +
               "待っても返事がありませんでした。メールが届いたかどうかは分かりません。";
    }
    return {};
}

std::string connectionFailureText(const ServerAddress& server, const ConnectionFailure& failure,
                                  Step step, bool remotePort25) {
    using Kind = ConnectionFailure::Kind;
    switch (failure.kind) {
    case Kind::HostNotFound:
        return serverName(server) + "が見つかりません。サーバー名が正しいか、インターネットにつな"
                                    "がっているかを確かめてください。";
    case Kind::Refused:
        return serverName(server) + "のポート " + std::to_string(server.port) +
               " に接続できませんでした（接続を拒否されました）。" +
               port25Hint(server, remotePort25);
    case Kind::Unreachable:
        return serverName(server) +
               "に接続できませんでした。インターネットへの接続を確かめてくださ"
               "い。" +
               port25Hint(server, remotePort25);
    case Kind::Certificate:
        return certificateText(server, failure.certificate);
    case Kind::Tls:
        return serverName(server) + "と暗号化通信（TLS）を始められませんでした（" + stepName(step) +
               "）。サーバー名とポート番号を確かめてください。";
    case Kind::Dropped:
        // Once the message has gone out, the server may have taken it before the line dropped.
        return serverName(server) + "との接続が途中で切れました（" + stepName(step) + "）。" +
               (step == Step::DataEnd ? "メールが届いたかどうかは分かりません。"
                                      : "メールは送信されていません。") +
               receivingPortHint(server, step);
    case Kind::Other:
        break;
    }
    return serverName(server) + "への送信に失敗しました（" + stepName(step) +
           "、libcurl のエラー " + std::to_string(failure.libraryCode) + "）。";
}

std::string wrongServiceText(const ServerAddress& server, Service service) {
    std::string what;
    switch (service) {
    case Service::Imap:
        what = "（メールを受信する IMAP のサーバーが応答しました）";
        break;
    case Service::Pop3:
        what = "（メールを受信する POP3 のサーバーが応答しました）";
        break;
    case Service::Http:
        what = "（ウェブ（HTTP）のサーバーが応答しました）";
        break;
    case Service::Tls:
        what = "（最初から暗号化（TLS）で話すサーバーが応答しました）";
        break;
    case Service::Unknown:
        break;
    }
    // A port that wants TLS from the first byte may be one of submission over TLS on a port of
    // the provider's own.
    const std::string orElse =
        service == Service::Tls && !receivingService(server.port)
            ? "（このポートが最初から暗号化する送信用のポートなら「smtps://" + server.display() +
                  "」）"
            : std::string();
    return serverName(server) +
           "に接続しましたが、このポートはメール送信（SMTP）のサーバーではありません" + what +
           "。メールは送信されていません。" + sendingPortAdvice(server, orElse);
}

std::string withoutTlsText(const ServerAddress& server) {
    return serverName(server) +
           "はログイン（パスワード）を求めていますが、この接続は暗号化（TLS）されていないため、"
           "パスワードを送りませんでした。暗号化されていない接続では、パスワードが盗み見られるおそ"
           "れがあります。メールは送信されていません。プロバイダーの案内を確かめ、「設定」で送信サ"
           "ーバー名を「" +
           server.host + ":587」か「smtps://" + server.host + "」のように指定してください。";
}

std::string notEncryptedText(const ServerAddress& server, const Reply* refusal, bool withPassword) {
    std::string text = serverName(server) + "との接続を暗号化（TLS）できなかったため、送信を中止"
                                            "しました。";
    text += refusal != nullptr
                ? "サーバーが暗号化の開始（STARTTLS）を断りました（サーバーの応答: " +
                      quotedReply(*refusal) + "）。"
                : std::string("サーバーが暗号化（STARTTLS）に対応していることを示しませんでした。");
    text += withPassword ? "メールもパスワードも送っていません。" : "メールは送信されていません。";
    // Mail submission servers offer STARTTLS; one that does not is seldom what it seems.
    text += "途中のネットワーク機器（ルーターやセキュリティ対策ソフトなど）が暗号化を妨げているか、"
            "ポート番号がまちがっているおそれがあります。プロバイダーの案内を確かめ、「設定」で送信"
            "サーバー名を";
    if (server.port != 587)
        text += "「" + server.host + ":587」か";
    return text + "「smtps://" + server.host + "」のように指定してください。";
}

std::string refusedPasswordText(const ServerAddress& server, std::string_view login,
                                std::string_view reply, bool typed) {
    std::string text = serverName(server) + "がログイン名" + utf8::quoted(login) +
                       "のパスワードを受け付けませんでした（サーバーの応答: " + std::string(reply) +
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

std::string mechanismText(const ServerAddress& server, const std::vector<std::string>& offered) {
    std::string shown;
    for (const std::string& mechanisms : offered) {
        if (!shown.empty())
            shown += ' ';
        shown += quotable(mechanisms);
    }
    return serverName(server) + "のログインの方式" +
           (shown.empty() ? std::string() : "（" + shown + "）") +
           "には対応していません（使えるのは PLAIN と LOGIN です）。メールは送信されていませ"
           "ん。";
}

std::string stillNeedsSignInText(const ServerAddress& server, bool signedIn,
                                 std::string_view reply) {
    return serverName(server) +
           (signedIn ? "にログインしましたが、メールを受け付けませんでした。"
                     : "がログインを求めましたが、ログインの方法（AUTH）を示しませんでした。") +
           "サーバーの応答: " + std::string(reply) + "。メールは送信されていません。";
}

std::string noPasswordText(const ServerAddress& server) {
    return serverName(server) + "がログイン（パスワード）を求めましたが、この送信ではパスワードを"
                                "使えません。メールは送信されていません。";
}

std::string transferSetupText() {
    return "送信の準備ができませんでした（libcurl を初期化できません）。";
}

std::string transferInternalText() {
    return "送信中に内部エラーが起きました（libcurl）。";
}

std::string outOfMemoryText() {
    return "メモリが足りないため、メールを送信できませんでした。添付ファイルが大きすぎないか確か"
           "めてください。";
}

std::string internalErrorText(std::string_view what) {
    return "メールを送信できませんでした（内部エラー: " + std::string(what) + "）。";
}

} // namespace fumikura::smtp
