/*
 * Keeps a file of recent recipients, one entry per line in the form "name <address>" or a bare
 * address, most recent first. Entries are unique by the lowercased address. Loading reads the file
 * through readRegularFile with a size cap, and entriesOf() drops malformed lines, duplicates and
 * anything past maxRecentAddresses. rememberRecentAddresses() puts the new entries before the old
 * ones, applies the same rules, and replaces the file as a whole at the link's target. Failures
 * come back as Japanese text, and success comes back as an empty string.
 */
#include "RecentAddresses.h"

#include "DurableFiles.h"
#include "RegularFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fumikura::smtp {

namespace {

constexpr std::size_t maxLineBytes = 1000;
// Every file this code writes stays within the read limit: each entry is at most maxLineBytes plus
// a line ending, even CRLF.
static_assert(maxRecentAddressBytes >= maxRecentAddresses * (maxLineBytes + 2));

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing over U+10FFFF).
bool isUtf8(std::string_view text) {
    // Second-byte ranges reject overlong forms (0xE0 needs 0xA0..0xBF), surrogates (0xED allows up
    // to 0x9F), and code points past U+10FFFF (0xF4 allows up to 0x8F). Leads 0xC0, 0xC1, 0xF5 and
    // above, and stray continuation bytes all fail.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned int low = 0x80, high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

// Only ASCII letters are folded, so addresses compare case-insensitively just for those.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string failureText(const std::string& what, int error) {
    return "送信した宛先を覚えておけませんでした。" + what + reasonText(error) +
           "。次の入力のときに、この宛先は候補に出ません。";
}

constexpr std::string_view whatToDo = "このファイルを別の場所に移すか削除すると、次に送った宛先"
                                      "から覚え直します。";

// The entries of the file's bytes, most recent first, each address once.
std::vector<std::string> entriesOf(const std::string& bytes) {
    std::vector<std::string> entries;
    std::vector<std::string> keys;
    for (std::size_t pos = 0; pos < bytes.size() && entries.size() < maxRecentAddresses;) {
        // A last line with no newline gets npos, which min() clamps to the end of the bytes.
        const std::size_t end = std::min(bytes.find('\n', pos), bytes.size());
        std::string_view line = std::string_view(bytes).substr(pos, end - pos);
        // After the last line pos passes size(), which ends the loop.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.size() > maxLineBytes || !isUtf8(line) ||
            std::any_of(line.begin(), line.end(), isControl))
            continue;
        std::string key = lowered(entryAddress(line));
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            continue;
        keys.push_back(std::move(key));
        entries.emplace_back(line);
    }
    return entries;
}

} // namespace

std::string recipientEntry(std::string_view displayName, std::string_view address) {
    std::string name;
    for (const char c : displayName)
        name += isControl(c) ? ' ' : c;
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string(address);
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    // Quoted where the recipient text would cut the name or take a part of it for something
    // else: its separators, quotes, brackets, "@", and runs of spaces (words are joined by one).
    bool plain = name.find_first_of(",;\"<>@\\") == std::string::npos &&
                 name.find("  ") == std::string::npos;
    for (const std::string_view wide :
         {"\xEF\xBC\x8C", "\xE3\x80\x81", "\xEF\xBC\x9B", "\xE3\x80\x80"})
        plain = plain && name.find(wide) == std::string::npos;
    if (!plain) {
        std::string quoted = "\"";
        for (const char c : name) {
            // Backslash-escaping a quote or backslash keeps the quoted name from closing early.
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        name = quoted + '"';
    }
    return name + " <" + std::string(address) + ">";
}

// The last '<' and '>' are used, so "\"a <b>\" <c@d>" yields "c@d". Without a '<' before a '>',
// the whole entry is the address.
std::string_view entryAddress(std::string_view entry) {
    const std::size_t open = entry.rfind('<');
    const std::size_t close = entry.rfind('>');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return entry;
    return entry.substr(open + 1, close - open - 1);
}

RecentAddressList loadRecentAddresses(const std::string& path) {
    const FileRead read = readRegularFile(path, maxRecentAddressBytes);
    // A missing file is simply no history and carries no error.
    if (read.refusal.problem == ReadProblem::missing)
        return {};
    if (!read.ok())
        return {{},
                "送信した宛先の一覧" + read.refusal.reason + "宛先の候補は出せません。" +
                    std::string(whatToDo)};
    return {entriesOf(read.bytes), {}};
}

std::vector<std::string> readRecentAddresses(const std::string& path) {
    return loadRecentAddresses(path).entries;
}

std::string rememberRecentAddresses(const std::string& path,
                                    const std::vector<std::string>& entries) {
    std::vector<std::string> merged;
    std::vector<std::string> keys;
    const auto add = [&](const std::string& entry) {
        std::string key = lowered(entryAddress(entry));
        if (merged.size() >= maxRecentAddresses ||
            std::find(keys.begin(), keys.end(), key) != keys.end())
            return;
        keys.push_back(std::move(key));
        merged.push_back(entry);
    };
    // Invalid new entries are dropped silently, and since they go in first they outrank the old
    // ones.
    for (const std::string& entry : entries) {
        if (!entry.empty() && entry.size() <= maxLineBytes && isUtf8(entry) &&
            std::none_of(entry.begin(), entry.end(), isControl))
            add(entry);
    }
    // The file itself, or the regular file a symbolic link there points to.
    std::string target = path;
    const FileRead old = readRegularFile(path, maxRecentAddressBytes);
    switch (old.refusal.problem) {
    case ReadProblem::none: {
        for (const std::string& entry : entriesOf(old.bytes))
            add(entry);
        // With a symbolic link, the resolved path is the one replaced, so the link survives and
        // its target gets the new list.
        struct stat link {};
        char real[PATH_MAX];
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
            ::realpath(path.c_str(), real) != nullptr)
            target = real;
        break;
    }
    case ReadProblem::missing:
    case ReadProblem::notRegular:
        break; // nothing to keep: a folder makes the rename fail, anything else is replaced
    // An unreadable existing list is left untouched rather than overwritten with only the new
    // entries.
    case ReadProblem::tooLarge:
    case ReadProblem::lineTooLong:
    case ReadProblem::failed:
        return "送信した宛先を覚えておけませんでした。一覧" + old.refusal.reason +
               "中の宛先が失われないよう、書き換えずに残してあります。" + std::string(whatToDo);
    }
    std::string bytes;
    for (const std::string& entry : merged)
        bytes += entry + '\n';

    const std::size_t slash = target.rfind('/');
    // A path with no slash is written in the current folder.
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    std::string failed;
    if (const int error = makeFolders(folder, failed))
        return failureText("フォルダー「" + failed + "」を作れませんでした", error);

    WriteStep failedStep;
    const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1);
    if (const int error = replaceWholeFile(target, bytes, "." + name + ".", failedStep)) {
        switch (failedStep) {
        case WriteStep::create:
            return failureText("フォルダー「" + folder + "」に新しい一覧を作れませんでした", error);
        case WriteStep::write:
            return failureText("ファイル「" + target + "」に書き込めませんでした", error);
        // A failed folder sync falls through to the last message, after the new list has already
        // taken the file's place.
        case WriteStep::flushFolder:
            break;
        }
        return failureText("フォルダー「" + folder + "」をディスクに書き出せませんでした", error);
    }
    return {};
}

} // namespace fumikura::smtp
