#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace fumikura::smtp {

// A password in memory. Its bytes live in one heap block that is overwritten with zeros before it
// is freed, and that is never copied: a Secret can be moved but not copied, and moving hands the
// block over instead of copying the bytes (a std::string would copy short texts into the new
// object and leave them behind in the old one).
//
// What other libraries make of the bytes (libcurl's copy for the sign-in, Qt's text of an edit
// box, the keyring's messages) is theirs; each is released right after use.
class Secret {
public:
    Secret() = default;
    explicit Secret(std::string_view bytes);
    ~Secret();
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    // The bytes (UTF-8 for a password), and a NUL-terminated copy for C interfaces.
    std::string_view view() const;
    const char* c_str() const;
    std::size_t size() const { return view().size(); }
    bool empty() const { return size() == 0; }

private:
    void wipe();

    std::vector<char> bytes_; // the password and a terminating NUL; empty for the empty password
};

// Overwrites `size` bytes at `data` with zeros in a way the compiler may not leave out.
void wipeBytes(void* data, std::size_t size);

} // namespace fumikura::smtp
