#include "Failure.h"
#include "Modules.h"
#include "Notices.h"

#include <QLibrary>

namespace fumikura {

std::unique_ptr<Notices> loadNotices(const QStringList& folders) {
    QString reasons;
    for (const QString& path : modulePaths(folders, kNoticesModule)) {
        QLibrary library(path);
        // Every symbol is bound now, so that a module that does not fit fails here, with a
        // reason. The library object may go: the module stays loaded until the process ends.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (const auto entry = reinterpret_cast<NoticesEntry>(library.resolve(kNoticesEntry))) {
            if (Notices* made = entry())
                return std::unique_ptr<Notices>(made);
        }
        reasons += QLatin1Char('\n') + library.errorString();
    }
    if (reasons.isEmpty())
        reasons = QLatin1Char('\n') + moduleMissingReason(folders);
    throw Failure(QStringLiteral("お知らせを表示する部品（%1）を読み込めませんでした。"
                                 "Fumikura をインストールし直してください。%2")
                      .arg(kNoticesModule, reasons));
}

} // namespace fumikura
