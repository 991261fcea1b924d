#include "ServerAddress.h"

#include "MailSyntax.h"
#include "Utf8.h"

#include <algorithm>
#include <arpa/inet.h>

namespace fumikura::smtp {

namespace {

constexpr int submissionsPort = 465;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && asciiLowered(text.substr(0, prefix.size())) == prefix;
}

// Where the "://" after the URL scheme at the start of `text` is: the scheme is a letter, then
// letters, digits, "+", "-" and "." (RFC 3986). npos when `text` does not start with one, as in
// "taro:pa://ss@host", whose "://" is inside a password.
std::size_t schemeEnd(std::string_view text) {
    const std::size_t end = text.find("://");
    if (end == std::string_view::npos || end == 0 || !isAsciiLetter(text.front()))
        return std::string_view::npos;
    for (const char c : text.substr(0, end)) {
        if (!isAsciiAlnum(c) && c != '+' && c != '-' && c != '.')
            return std::string_view::npos;
    }
    return end;
}

// `text` with the password of its login part ("smtp://user:password@host", or the same without
// "smtp://": what lies between the first ":" after the scheme and the last "@") replaced by
// "***". Every refusal quotes the text through this, whatever is wrong with it (a space, a
// control character, a path or a missing scheme as much as the password itself), so that the
// password is never repeated on screen.
std::string withoutPassword(std::string_view text) {
    const std::size_t first = std::min(text.find_first_not_of(" \t"), text.size());
    const std::size_t scheme = schemeEnd(text.substr(first));
    const std::size_t start = scheme == std::string_view::npos ? first : first + scheme + 3;
    const std::size_t at = text.rfind('@');
    if (at == std::string_view::npos || at < start)
        return std::string(text);
    const std::size_t colon = text.find(':', start);
    if (colon >= at)
        return std::string(text);
    return std::string(text.substr(0, colon + 1)) + "***" + std::string(text.substr(at));
}

Outcome<ServerAddress> refuse(std::string_view text, std::string_view why) {
    return Outcome<ServerAddress>::failure("送信サーバー名" + utf8::quoted(withoutPassword(text)) +
                                           std::string(why) +
                                           "「設定」で送信サーバー名を確かめてください。");
}

bool isIpv4(std::string_view text) {
    in_addr address{};
    return inet_pton(AF_INET, std::string(text).c_str(), &address) == 1;
}

bool isIpv6(std::string_view text) {
    in6_addr address{};
    return inet_pton(AF_INET6, std::string(text).c_str(), &address) == 1;
}

// A DNS name (see isDnsName()) whose last label is not all digits: that would be a malformed
// IPv4 address.
bool isHostName(std::string_view host) {
    return isDnsName(host) && !isAsciiDigits(host.substr(host.rfind('.') + 1));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The login of "smtp://login@host" with its "%XX" escapes decoded, or the phrase that tells why
// it cannot be used.
Outcome<std::string> decodedLogin(std::string_view text) {
    if (text.empty())
        return Outcome<std::string>::failure("の「@」の前にログイン名がありません。");
    std::string login;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            login += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low < 0) {
            return Outcome<std::string>::failure(
                "のログイン名の「%」の後ろが正しくありません（「@」は「%40」、「%」は「%25」"
                "と書きます）。");
        }
        login += static_cast<char>(high * 16 + low);
        i += 2;
    }
    for (const char c : login) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return Outcome<std::string>::failure("のログイン名に制御文字が含まれています。");
    }
    if (utf8::sanitized(login) != login) {
        return Outcome<std::string>::failure("のログイン名が UTF-8 の文字として正しくありません。");
    }
    return login;
}

} // namespace

std::string ServerAddress::url() const {
    return (implicitTls ? "smtps://" : "smtp://") + bracketedHost(host) + ":" +
           std::to_string(port);
}

std::string ServerAddress::display() const {
    const std::string shownHost = bracketedHost(host);
    return port == 25 ? shownHost : shownHost + ":" + std::to_string(port);
}

Outcome<ServerAddress> parseServerAddress(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return Outcome<ServerAddress>::failure(
            "送信サーバー名が設定されていません。「設定」で送信（SMTP）サーバー名を入力してくださ"
            "い。");
    }
    const std::string_view original = text;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);

    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return refuse(original, "に改行などの制御文字が含まれています。");
    }
    if (text.find_first_of(" \t") != std::string_view::npos)
        return refuse(original, "に空白が含まれています。");
    if (!utf8::isAscii(text)) {
        return refuse(original,
                      "に全角文字など半角英数字以外の文字が含まれています。半角で入力してくださ"
                      "い。");
    }

    ServerAddress address;
    bool explicitScheme = false;
    std::string_view rest = text;
    if (const std::size_t end = schemeEnd(rest); end != std::string_view::npos) {
        const std::string scheme = asciiLowered(rest.substr(0, end));
        if (scheme != "smtp" && scheme != "smtps") {
            return refuse(original, "の「" + std::string(rest.substr(0, end)) +
                                        "://」は使えません。「smtp://」か「smtps://」を付けるか、"
                                        "サーバー名だけを入力してください。");
        }
        explicitScheme = true;
        address.implicitTls = scheme == "smtps";
        address.port = address.implicitTls ? submissionsPort : 25;
        rest.remove_prefix(end + 3);
        if (!rest.empty() && rest.back() == '/')
            rest.remove_suffix(1);
    } else if (startsWithNoCase(rest, "smtp:") || startsWithNoCase(rest, "smtps:")) {
        // "smtp:host" without the slashes: a mistyped URL rather than a host called "smtp".
        if (!isAsciiDigits(rest.substr(rest.find(':') + 1)))
            return refuse(original, "の書き方が正しくありません。「smtp://」と書いてください。");
    }

    // Before the login is taken off: a login with these characters must be percent-encoded.
    if (rest.find_first_of("/?#\\") != std::string_view::npos) {
        return refuse(original, "に「/」「?」「#」などが含まれています。パスなどは付けずに、"
                                "サーバー名（例: smtp.example.jp）だけを入力してください。");
    }
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        if (!explicitScheme) {
            return refuse(original,
                          "に「@」が含まれています。メールアドレスではなく、サーバー名（例: "
                          "smtp.example.jp）を入力してください。ログイン名を指定するときは「smtp://"
                          "ログイン名@smtp.example.jp:587」のように書いてください。");
        }
        const std::string_view userInfo = rest.substr(0, at);
        if (userInfo.find(':') != std::string_view::npos) {
            return refuse(original, "にパスワードが含まれています。パスワードは設定に書かず、送信"
                                    "のときに入力してください（キーリングに保存できます）。");
        }
        Outcome<std::string> login = decodedLogin(userInfo);
        if (!login)
            return refuse(original, login.error());
        address.login = std::move(login).value();
        rest.remove_prefix(at + 1);
    }

    std::string_view host = rest;
    std::string_view port;
    bool hasPort = false;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return refuse(original, "の「[」に対応する「]」がありません。");
        host = rest.substr(1, close - 1);
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return refuse(original, "の「]」の後ろが正しくありません。");
            port = after.substr(1);
            hasPort = true;
        }
        if (!isIpv6(host))
            return refuse(original, "の「[」「]」の中が IPv6 アドレスとして正しくありません。");
    } else {
        if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
            host = rest.substr(0, colon);
            port = rest.substr(colon + 1);
            hasPort = true;
            if (port.find(':') != std::string_view::npos) {
                return refuse(original, "に「:」が多すぎます。IPv6 アドレスは「[」と「]」で囲んで"
                                        "ください。");
            }
        }
        if (host.empty())
            return refuse(original, "にサーバー名がありません。");
        const bool numeric = std::all_of(host.begin(), host.end(),
                                         [](char c) { return isAsciiDigit(c) || c == '.'; });
        if (numeric ? !isIpv4(host) : !isHostName(host)) {
            return refuse(original, "はサーバー名として正しくありません（使えるのは半角の英字・数"
                                    "字・「-」・「.」です）。");
        }
    }

    if (hasPort) {
        int value = 0;
        bool valid = isAsciiDigits(port) && port.size() <= 5;
        if (valid) {
            value = std::stoi(std::string(port));
            valid = value >= 1 && value <= 65535;
        }
        if (!valid) {
            return refuse(original, "のポート番号「" + utf8::visible(port) +
                                        "」が正しくありません（1〜65535 の数字で指定します）。");
        }
        address.port = value;
        if (!explicitScheme && value == submissionsPort)
            address.implicitTls = true;
    }
    address.host = asciiLowered(host);
    return address;
}

} // namespace fumikura::smtp
