#pragma once

#include "MessageSource.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The copy of a sent message, kept in a Maildir so that any mail reader can open it.
namespace fumikura::smtp {

// Hands out the bytes of `message` unchanged, and writes each byte it hands out into a new file in
// the tmp folder of the Maildir `folder` as it goes, so that the copy is exactly what went to the
// server and a large attachment is read once. rewind() starts the copy again with the message.
// keep() moves the copy into new once the server has accepted the message; a copy that is not
// kept is removed when the object goes.
//
// The Maildir delivery: the folder and its tmp, new and cur are made where missing (mode 0700), the
// file (mode 0600) is created in tmp under a name no other delivery uses ("seconds.MmicrosecondsP
// pidRrandom.host"), written, flushed to the disk (fsync), renamed into new, and new itself is
// flushed, so that a copy in new is complete and stays there after a power cut. The bytes are the
// message as it goes after DATA, CR LF line ends included (readers such as Python's mailbox and
// mutt take them as they are).
//
// Nothing here fails the send: when the copy cannot be made or written, the message is still
// handed out in full, and keep() returns what went wrong, naming the Maildir folder and the
// reason (never the file in tmp, which is gone by then).
class SentCopy final : public MessageSource {
public:
    SentCopy(MessageSource& message, std::string folder);
    ~SentCopy() override;
    SentCopy(const SentCopy&) = delete;
    SentCopy& operator=(const SentCopy&) = delete;

    std::uint64_t size() const override;
    Outcome<std::size_t> read(char* buffer, std::size_t max) override;
    void rewind() override;

    // Moves the complete copy into new. Returns the empty text when it is there, otherwise a
    // Japanese text that says what failed, where, and why (the first failure since the copy was
    // started); the unfinished file is removed then.
    std::string keep();

private:
    // Records the first failure (`what` failed, for the reason errno `error`) and removes the
    // unfinished file.
    void fail(const std::string& what, int error);
    void discard();

    MessageSource& message_;
    std::string folder_;
    std::string name_;    // the file name, the same in tmp and in new
    std::string tmpPath_; // the copy while it is written
    int fd_ = -1;
    std::uint64_t written_ = 0;
    std::string problem_; // the first failure
};

// How old a file in tmp may grow before it is taken for a leftover whatever its name: the 36 hours
// after which the Maildir convention counts a delivery as failed.
inline constexpr long kSentLeftoverSeconds = 36L * 60 * 60;

// Removes from the tmp folder of the Maildir `folder` what sends cut short left there (a program
// killed in the middle of a send, a power cut): regular files named as SentCopy names them on this
// host whose process is no longer running, and any regular file older than kSentLeftoverSeconds.
// A file that a running instance of the program is writing now stays, as do symbolic links,
// folders and anything else that is not a regular file; new and cur are never touched. For the
// start of the program, before any send. Returns the number of files removed; what cannot be
// removed stays, and a missing folder is nothing to do.
std::size_t removeSentLeftovers(const std::string& folder);

} // namespace fumikura::smtp
