/*
 * Builds the paths of the drafts folder, the sent mail folder and the recent addresses file under
 * a data folder.
 */
#include "Platform.h"

namespace fumikura {

QString Platform::draftsFolder() const {
    return dataFolder() + QStringLiteral("/Drafts");
}

QString sentFolder(const QString& dataFolder) {
    return dataFolder + QStringLiteral("/Mail/Sent");
}

QString recentAddressFile(const QString& dataFolder) {
    return dataFolder + QStringLiteral("/addresses.txt");
}

} // namespace fumikura
