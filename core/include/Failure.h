#pragma once

#include <QString>
#include <stdexcept>

namespace fumikura {

// A failure whose message is written for the user, in Japanese: what failed, on which file or
// address, and why. Logic code throws it; the window layer shows message() as it stands.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

} // namespace fumikura
