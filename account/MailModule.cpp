// The mail module: the SMTP sending component, the keyring and the answers to the component's
// password questions behind the MailSender interface. The program loads this file at the first
// send, so that libcurl (with OpenSSL), GMime and QtKeychain are not even mapped before then.

#include "AccountCredentials.h"
#include "MailSender.h"

#include <QtGlobal>

namespace fumikura {
namespace {

class SmtpMailSender final : public MailSender {
public:
    Result send(const Mail& mail, Platform& platform, const smtp::Transport& transport) override {
        return sendWithSmtpComponent(mail, platform, transport);
    }
};

} // namespace
} // namespace fumikura

extern "C" Q_DECL_EXPORT fumikura::MailSender* fumikura_mail_sender() {
    static fumikura::SmtpMailSender sender;
    return &sender;
}
