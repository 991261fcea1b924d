#include "Secret.h"

#include <algorithm>
#include <string.h>
#include <utility>

namespace fumikura::smtp {

Secret::Secret(std::string_view bytes) {
    // Sized once, so that no reallocation leaves a copy behind.
    bytes_.resize(bytes.size() + 1);
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

Secret::~Secret() {
    wipe();
}

Secret::Secret(Secret&& other) noexcept : bytes_(std::move(other.bytes_)) {
    other.bytes_.clear();
}

Secret& Secret::operator=(Secret&& other) noexcept {
    if (this != &other) {
        wipe();
        bytes_ = std::move(other.bytes_);
        other.bytes_.clear();
    }
    return *this;
}

std::string_view Secret::view() const {
    return bytes_.empty() ? std::string_view() : std::string_view(bytes_.data(), bytes_.size() - 1);
}

const char* Secret::c_str() const {
    return bytes_.empty() ? "" : bytes_.data();
}

void Secret::wipe() {
    wipeBytes(bytes_.data(), bytes_.size());
    bytes_.clear();
}

void wipeBytes(void* data, std::size_t size) {
    if (data != nullptr && size > 0)
        explicit_bzero(data, size);
}

} // namespace fumikura::smtp
