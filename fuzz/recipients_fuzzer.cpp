// Fuzzes the sending component's parsers of the recipient text and the sender text
// (smtp/Recipients.h). The input is the recipient text as the send hands it over: addresses, then
// optionally a TAB and extra header text; the same bytes are also parsed as a sender text.
//
// Checked, for any bytes:
// - An accepted recipient list holds addresses that addressProblem() accepts: printable ASCII
//   with an "@", no CR, LF, NUL or other control, no space, comma, semicolon or angle bracket,
//   nothing that could end an SMTP command or a header line or start another one.
// - For a text without "<" and double quotes before the first TAB: the addresses are exactly the
//   distinct (without regard to letter case) pieces of that text, cut at the separators, in order,
//   none with a display name; parsing fails exactly when there is no piece or a piece is refused.
// - Display names ("name <address>") are well-formed UTF-8 without control characters, one for
//   each address; each name and address, written back as the recipient box's entry
//   (recipientEntry()), parses back to the same name and address.
// - What follows the first TAB comes back as it was and adds no address.
// - The addresses joined by ", " parse back to the same list with no extra header text.
// - A failure text is well-formed UTF-8 without control characters: it is shown to the user, so
//   a CR or a broken byte in the input must not reach it raw.
// - An accepted sender has such an address, and a display name that is well-formed UTF-8 without
//   control characters.

#include "FuzzCheck.h"
#include "RecentAddresses.h"
#include "Recipients.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace fumikura::smtp;
using fumikura::fuzz::escaped;

namespace {

// The separators of the recipient text: ASCII ones and what a Japanese input method types.
std::size_t separatorLength(std::string_view text, std::size_t pos) {
    if (std::string_view(",; \r\n\v\f").find(text[pos]) != std::string_view::npos)
        return 1;
    for (const std::string_view wide :
         {std::string_view("\xEF\xBC\x8C"), std::string_view("\xE3\x80\x81"),
          std::string_view("\xEF\xBC\x9B"), std::string_view("\xE3\x80\x80")}) {
        if (text.substr(pos, wide.size()) == wide)
            return wide.size();
    }
    return 0;
}

std::vector<std::string_view> pieces(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (const std::size_t length = separatorLength(text, pos)) {
            if (pos > start)
                out.push_back(text.substr(start, pos - start));
            pos += length;
            start = pos;
        } else {
            ++pos;
        }
    }
    if (pos > start)
        out.push_back(text.substr(start));
    return out;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// An address that can go into MAIL FROM / RCPT TO and a header line as it is.
bool isSafeAddress(std::string_view address) {
    if (address.empty() || address.find('@') == std::string_view::npos)
        return false;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F ||
            std::string_view(",;<>\"()[]\\:").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

bool isCleanText(std::string_view text) {
    if (utf8::sanitized(text) != text)
        return false;
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// The properties of any accepted list, with or without display names.
void checkNamedRecipients(std::string_view text, const RecipientList& list) {
    FUZZ_CHECK(list.displayNames.size() == list.addresses.size(), "text " + escaped(text));
    for (std::size_t i = 0; i < list.addresses.size(); ++i) {
        FUZZ_CHECK(isSafeAddress(list.addresses[i]), "address " + escaped(list.addresses[i]));
        FUZZ_CHECK(isCleanText(list.displayNames[i]),
                   "display name " + escaped(list.displayNames[i]) + " from " + escaped(text));
        const std::string entry = recipientEntry(list.displayNames[i], list.addresses[i]);
        const Outcome<RecipientList> again = parseRecipients(entry);
        FUZZ_CHECK(again.ok() && again->addresses == std::vector{list.addresses[i]} &&
                       again->displayNames == std::vector{list.displayNames[i]},
                   "entry " + escaped(entry) + " did not parse back");
    }
}

void checkRecipients(std::string_view text) {
    const Outcome<RecipientList> parsed = parseRecipients(text);
    const std::size_t tab = text.find('\t');
    const std::string_view boxes = text.substr(0, tab);
    if (parsed.ok())
        checkNamedRecipients(text, parsed.value());
    if (boxes.find_first_of("<\"") != std::string_view::npos) {
        if (!parsed.ok()) {
            FUZZ_CHECK(!parsed.error().empty() && isCleanText(parsed.error()),
                       "failure text " + escaped(parsed.error()));
        }
        return;
    }

    // The reference: the distinct pieces, the first refused one failing the whole text.
    std::vector<std::string> expected;
    std::vector<std::string> keys;
    bool refused = false;
    for (const std::string_view piece : pieces(boxes)) {
        if (addressProblem(piece)) {
            refused = true;
            break;
        }
        std::string key = lowered(piece);
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(std::move(key));
            expected.emplace_back(piece);
        }
    }
    const bool shouldAccept = !refused && !expected.empty();
    FUZZ_CHECK(parsed.ok() == shouldAccept, "text " + escaped(text) +
                                                (parsed.ok() ? " was accepted" : " was refused: ") +
                                                (parsed.ok() ? "" : parsed.error()));
    if (!parsed.ok()) {
        FUZZ_CHECK(!parsed.error().empty() && isCleanText(parsed.error()),
                   "failure text " + escaped(parsed.error()));
        return;
    }

    const RecipientList& list = parsed.value();
    FUZZ_CHECK(list.addresses == expected, "text " + escaped(text));
    for (const std::string& address : list.addresses)
        FUZZ_CHECK(isSafeAddress(address), "address " + escaped(address));
    FUZZ_CHECK(
        list.extraHeaderText ==
            (tab == std::string_view::npos ? std::string() : std::string(text.substr(tab + 1))),
        "extra header text " + escaped(list.extraHeaderText));

    std::string joined;
    for (const std::string& address : list.addresses)
        joined += (joined.empty() ? "" : ", ") + address;
    const Outcome<RecipientList> again = parseRecipients(joined);
    FUZZ_CHECK(again.ok() && again->addresses == list.addresses && again->extraHeaderText.empty(),
               "joined " + escaped(joined) + " did not parse back");
}

void checkSender(std::string_view text) {
    const Outcome<Mailbox> parsed = parseSender(text);
    if (!parsed.ok()) {
        FUZZ_CHECK(!parsed.error().empty() && isCleanText(parsed.error()),
                   "failure text " + escaped(parsed.error()));
        return;
    }
    FUZZ_CHECK(isSafeAddress(parsed->address) && !addressProblem(parsed->address),
               "sender address " + escaped(parsed->address) + " from " + escaped(text));
    FUZZ_CHECK(isCleanText(parsed->displayName),
               "display name " + escaped(parsed->displayName) + " from " + escaped(text));
}

// A correction is offered only for a text that does not parse, and always parses itself; it
// changes nothing after a TAB, and whatever it offers is checked as any typed text is.
void checkCorrections(std::string_view text) {
    if (const std::optional<std::string> corrected = correctedRecipientText(text)) {
        FUZZ_CHECK(!parseRecipients(text).ok() && parseRecipients(*corrected).ok(),
                   "recipient correction " + escaped(*corrected) + " of " + escaped(text));
        const std::size_t tab = text.find('\t');
        FUZZ_CHECK(tab == std::string_view::npos ||
                       std::string_view(*corrected).substr(corrected->find('\t')) ==
                           text.substr(tab),
                   "recipient correction " + escaped(*corrected) + " changed the text after a TAB");
        checkRecipients(*corrected);
    }
    if (const std::optional<std::string> corrected = correctedSenderText(text)) {
        FUZZ_CHECK(!parseSender(text).ok() && parseSender(*corrected).ok(),
                   "sender correction " + escaped(*corrected) + " of " + escaped(text));
        checkSender(*corrected);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkRecipients(text);
    checkSender(text);
    checkCorrections(text);
    return 0;
}
