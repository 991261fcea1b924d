#pragma once

#include <optional>
#include <string>
#include <utility>

namespace fumikura::smtp {

// A value, or the Japanese text (UTF-8) that tells the user why there is none. The sending
// component's steps return this instead of throwing, because the text ends up as sendMail's
// result either way.
template <typename T> class Outcome {
public:
    Outcome(T value) : value_(std::move(value)) {}

    static Outcome failure(std::string error) {
        Outcome outcome;
        outcome.error_ = std::move(error);
        return outcome;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }

    // Only when !ok().
    const std::string& error() const { return error_; }

private:
    Outcome() = default;

    std::optional<T> value_;
    std::string error_;
};

} // namespace fumikura::smtp
