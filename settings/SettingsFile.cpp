#include "SettingsFile.h"

#include "Failure.h"
#include "ShiftJis.h"

#include <QFile>
#include <QFileInfo>

namespace fumikura {
namespace {

Failure cannotRead(const QString& path, const QString& reason) {
    return Failure(
        QStringLiteral("設定ファイル「%1」を読み込めませんでした。%2").arg(path, reason));
}

} // namespace

QString readSettingsValue(const QString& localPath) {
    const QFileInfo info(localPath);
    if (!info.exists())
        throw cannotRead(localPath, QStringLiteral("ファイルがありません。"));
    if (info.isDir())
        throw cannotRead(localPath, QStringLiteral("ファイルではなくフォルダです。"));

    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotRead(localPath, file.errorString());

    // Code page 932 never uses 0x0D inside a two-byte character, so the first CR byte ends the
    // line wherever it stands.
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray line;
    bool sawAnyByte = false;
    for (;;) {
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                throw cannotRead(localPath, file.errorString());
            break;
        }
        sawAnyByte = true;
        const qsizetype cr = chunk.indexOf('\r');
        if (cr >= 0) {
            line.append(chunk.first(cr));
            break;
        }
        line.append(chunk);
    }
    if (!sawAnyByte)
        throw cannotRead(localPath, QStringLiteral("ファイルが空です。"));
    return decodeShiftJis(line);
}

} // namespace fumikura
