#include "Delivery.h"

#include "CurlSession.h"
#include "FailureTexts.h"

#include <algorithm>
#include <optional>

namespace fumikura::smtp {

namespace {

Account accountFor(const ServerAddress& server, const Envelope& envelope) {
    Account account;
    account.host = server.host;
    account.port = server.port;
    account.login = server.login.empty() ? envelope.sender : server.login;
    account.server = server.display();
    return account;
}

} // namespace

bool isSubmission(const ServerAddress& server, const Transport& transport) {
    const std::vector<int>& ports = transport.submissionPorts;
    return server.implicitTls || std::find(ports.begin(), ports.end(), server.port) != ports.end();
}

bool cancelRequested(const Transport& transport) {
    return transport.cancel != nullptr && transport.cancel->load();
}

std::string deliver(const ServerAddress& server, const Envelope& envelope, MessageSource& message,
                    const Transport& transport) {
    if (transport.progress)
        transport.progress(Progress{Progress::Stage::Connecting, 0, message.size()});
    const Account account = accountFor(server, envelope);
    Credentials* const credentials = transport.credentials;
    const bool submission = isSubmission(server, transport);

    // A submission server almost always wants the sign-in, so its kept password is looked up
    // before the first connection.
    std::optional<Secret> password;
    bool lookedUp = false;
    bool typed = false;
    if (credentials != nullptr && submission) {
        password = credentials->saved(account);
        lookedUp = true;
    }

    while (true) {
        // Also after the question for the password: the user may have cancelled the send while
        // it was asked.
        if (cancelRequested(transport))
            return cancelledText();
        // Every connection sends the whole message, from its first byte.
        message.rewind();
        // Without credentials there is no password to fetch, so no reason to stop early.
        const Attempt attempt =
            sendOnConnection(server, envelope, message, transport, account,
                             password ? &*password : nullptr, submission && credentials != nullptr);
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

        if (password) // signed in, or offered no way to: another try would end the same
            return stillNeedsSignInText(server, attempt.signedIn, attempt.error);
        if (!attempt.tls)
            return withoutTlsText(server); // before anyone is asked for the password
        if (credentials == nullptr)
            return noPasswordText(server);
        if (!lookedUp) {
            password = credentials->saved(account);
            lookedUp = true;
        }
        if (!password) {
            // A user who has already pressed キャンセル is not asked for a password as well.
            if (cancelRequested(transport))
                return cancelledText();
            password = credentials->ask(account);
            typed = true;
            if (!password)
                return cancelledText();
        }
        // A new connection, which signs in before the message.
    }
}

} // namespace fumikura::smtp
