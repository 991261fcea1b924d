#include "MailSender.h"

#include "Failure.h"
#include "Modules.h"

#include <QLibrary>
#include <mutex>

namespace fumikura {

MailSender& loadMailSender(const QStringList& folders) {
    // The first send may come from any thread: a plain library and a lock, not a QPluginLoader,
    // which is a QObject of the thread that makes it.
    static std::mutex mutex;
    static MailSender* sender = nullptr;
    const std::lock_guard lock(mutex);
    if (sender)
        return *sender;
    QString reasons;
    for (const QString& path : modulePaths(folders, kMailModule)) {
        QLibrary library(path);
        // Every symbol is bound now, so that a module that does not fit fails here, with a
        // reason, and not in the middle of a send. The library object may go: the module stays
        // loaded until the process ends.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (const auto entry =
                reinterpret_cast<MailSenderEntry>(library.resolve(kMailSenderEntry))) {
            if (MailSender* found = entry()) {
                sender = found;
                return *sender;
            }
        }
        reasons += QLatin1Char('\n') + library.errorString();
    }
    if (reasons.isEmpty())
        reasons = QLatin1Char('\n') + moduleMissingReason(folders);
    throw Failure(QStringLiteral("メールを送信する部品（%1）を読み込めませんでした。"
                                 "Fumikura をインストールし直してください。%2")
                      .arg(kMailModule, reasons));
}

} // namespace fumikura
