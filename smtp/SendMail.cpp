#include "SendMail.h"

#include "Delivery.h"
#include "FailureTexts.h"
#include "MimeBuilder.h"
#include "Recipients.h"
#include "ServerAddress.h"

#include <exception>
#include <new>

namespace fumikura::smtp {

std::string sendMail(const Message& message, const Transport& transport) {
    try {
        // Everything is checked, the attachment opened and the message built before any
        // connection is made, so a mistake in a field or a missing attachment never leaves
        // anything at the server. The attachment's bytes are read only as the message goes.
        const Outcome<ServerAddress> server = parseServerAddress(message.server);
        if (!server)
            return server.error();
        const Outcome<Mailbox> sender = parseSender(message.sender);
        if (!sender)
            return sender.error();
        const Outcome<RecipientList> recipients = parseRecipients(message.recipient);
        if (!recipients)
            return recipients.error();
        // recipients->extraHeaderText is left out of the message on purpose (see RecipientList).

        MessageFields fields;
        fields.from = sender.value();
        fields.to = recipients->addresses;
        fields.subject = message.subject;
        fields.body = message.body;
        if (!message.attachmentPath.empty()) {
            Outcome<Attachment> attachment =
                loadAttachment(message.attachmentPath, transport.cancel);
            if (!attachment)
                return attachment.error();
            fields.attachment = std::move(attachment).value();
        }
        fields.date = MailDate::now();
        const std::string& address = sender->address;
        fields.messageId = newMessageId(address.substr(address.rfind('@') + 1));

        Outcome<BuiltMessage> built = buildMessage(fields);
        if (!built)
            return built.error();

        return deliver(server.value(), Envelope{sender->address, recipients->addresses},
                       built.value(), transport);
    } catch (const std::bad_alloc&) {
        return outOfMemoryText();
    } catch (const std::exception& error) {
        return internalErrorText(error.what());
    }
}

} // namespace fumikura::smtp
