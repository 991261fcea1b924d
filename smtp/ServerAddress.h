#pragma once

#include "Outcome.h"

#include <string>
#include <string_view>

namespace fumikura::smtp {

// Where to send: the server text from the settings, checked and taken apart.
struct ServerAddress {
    std::string host; // a host name (lower case), an IPv4 address, or an IPv6 address (no brackets)
    int port = 25;
    bool implicitTls = false; // TLS from the first byte (smtps) rather than STARTTLS
    // The login for SMTP AUTH written in the text ("smtp://login@host"), percent-decoded; empty
    // when the text names none (the sender's address is the login then).
    std::string login;

    // The URL libcurl is given: "smtp://host:port" or "smtps://host:port", IPv6 in brackets.
    std::string url() const;
    // How the server is named to the user: "host" for port 25, otherwise "host:port".
    std::string display() const;

    friend bool operator==(const ServerAddress&, const ServerAddress&) = default;
};

// Parses the server text of the settings (UTF-8).
//
// Accepted forms: "host", "host:port", "smtp://[login@]host[:port]", "smtps://[login@]host[:port]"
// (the scheme in any letter case, one trailing "/" allowed after a URL). host is a DNS name of
// letters, digits, "-" and ".", an IPv4 address, or an IPv6 address in brackets ("[::1]:2525").
// Spaces and tabs around the whole text are ignored (the settings window keeps what the user
// typed, trailing space included).
//
// Ports: a bare host means 25 with STARTTLS when the server offers it; "smtps://" means TLS from
// the first byte on port 465 unless a port is given. "host:465" also means TLS from the first
// byte: 465 is the port for mail submission over TLS (RFC 8314), and a plain greeting would never
// come from it, so the user would otherwise only see a time-out. "smtp://host:465" keeps plain.
//
// The login: everything between "://" and the last "@". A login that contains "@" (a mail address
// used as the login) may be written as it is or with "%40" for the "@"
// ("smtp://taro%40example.jp@smtp.example.jp:587"); "%" followed by two hexadecimal digits stands
// for that byte in every login, so "%3A" is a ":" and "%25" a "%". Only URLs carry a login: a
// bare "name@host" is far more often a mail address typed into the wrong box.
//
// Refused, with a Japanese text naming the problem: empty text (the user is sent to 設定), CR, LF
// or other control characters, spaces inside, "@" without a scheme ("user@host"), a password in
// the text ("smtp://user:pw@host": a password is asked for and kept in the keyring, never in the
// settings), an empty or badly encoded login, paths, queries and fragments, other schemes,
// non-ASCII host names, ports outside 1..65535, and host names that are not well-formed. The text
// quotes what was typed with the password, if there is one, shown as "***", whatever the reason.
Outcome<ServerAddress> parseServerAddress(std::string_view text);

} // namespace fumikura::smtp
