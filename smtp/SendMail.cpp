#include "SendMail.h"

#include "Delivery.h"
#include "FailureTexts.h"
#include "MimeBuilder.h"
#include "RecentAddresses.h"
#include "Recipients.h"
#include "SentCopy.h"
#include "ServerAddress.h"

#include <exception>
#include <new>
#include <optional>
#include <vector>

namespace fumikura::smtp {

std::string sendMail(const Message& message, const Transport& transport) {
    return sendAndKeep(message, transport).error;
}

namespace {

SendResult sendAndKeepWithoutOutcome(const Message& message, const Transport& transport) {
    SendResult result;
    bool delivered = false;
    try {
        // Everything is checked, the attachment opened and the message built before any
        // connection is made, so a mistake in a field or a missing attachment never leaves
        // anything at the server. The attachment's bytes are read only as the message goes.
        const Outcome<ServerAddress> server = parseServerAddress(message.server);
        if (!server)
            return {server.error(), {}};
        const Outcome<Mailbox> sender = parseSender(message.sender);
        if (!sender)
            return {sender.error(), {}};
        const Outcome<RecipientList> recipients = parseRecipients(message.recipient);
        if (!recipients)
            return {recipients.error(), {}};
        // recipients->extraHeaderText is left out of the message on purpose (see RecipientList).

        MessageFields fields;
        fields.from = sender.value();
        fields.to = recipients->addresses;
        fields.toNames = recipients->displayNames;
        fields.subject = message.subject;
        fields.body = message.body;
        if (!message.attachmentPath.empty()) {
            Outcome<Attachment> attachment =
                loadAttachment(message.attachmentPath, transport.cancel);
            if (!attachment)
                return {attachment.error(), {}};
            fields.attachment = std::move(attachment).value();
        }
        fields.date = MailDate::now();
        const std::string& address = sender->address;
        fields.messageId = newMessageId(address.substr(address.rfind('@') + 1));

        Outcome<BuiltMessage> built = buildMessage(fields);
        if (!built)
            return {built.error(), {}};

        const Envelope envelope{sender->address, recipients->addresses};
        std::optional<SentCopy> copy;
        if (!transport.sentFolder.empty())
            copy.emplace(built.value(), transport.sentFolder);
        result.error = copy ? deliver(server.value(), envelope, *copy, transport)
                            : deliver(server.value(), envelope, built.value(), transport);
        if (!result.error.empty())
            return result;
        delivered = true;

        // The mail has gone: from here on nothing may turn the result into a failure.
        if (copy)
            result.warning = copy->keep();
        if (!transport.addressFile.empty()) {
            std::vector<std::string> entries;
            for (std::size_t i = 0; i < recipients->addresses.size(); ++i) {
                entries.push_back(
                    recipientEntry(recipients->displayNames[i], recipients->addresses[i]));
            }
            const std::string problem = rememberRecentAddresses(transport.addressFile, entries);
            if (!problem.empty())
                result.warning += (result.warning.empty() ? "" : "\n") + problem;
        }
        return result;
    } catch (const std::exception& error) {
        const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
        if (!delivered) {
            result.error = outOfMemory ? outOfMemoryText() : internalErrorText(error.what());
        } else if (result.warning.empty()) {
            result.warning = "メールは送信しましたが、その控えや宛先を保存できませんでした（" +
                             std::string(outOfMemory ? "メモリーが足りません" : error.what()) +
                             "）。";
        }
        return result;
    }
}

} // namespace

SendResult sendAndKeep(const Message& message, const Transport& transport) {
    SendResult result = sendAndKeepWithoutOutcome(message, transport);
    // Every step that sees the user's cancel ends with the same text; it becomes the outcome here,
    // once, so that the callers need not read the text.
    result.cancelled = result.error == cancelledText();
    return result;
}

} // namespace fumikura::smtp
