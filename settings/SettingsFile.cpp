#include "SettingsFile.h"

#include "Failure.h"
#include "ShiftJis.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace fumikura {
namespace {

Failure cannotRead(const QString& path, const QString& reason) {
    return Failure(
        QStringLiteral("設定ファイル「%1」を読み込めませんでした。%2").arg(path, reason));
}

Failure cannotWrite(const QString& path, const QString& reason) {
    return Failure(QStringLiteral("設定ファイル「%1」に保存できませんでした。%2")
                       .arg(QDir::toNativeSeparators(path), reason));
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

QByteArray settingsFileBytes(const QString& value) {
    QByteArray bytes;
    QString offending;
    if (!encodeShiftJis(value, bytes, &offending)) {
        const QString code =
            QString::number(offending.toUcs4().value(0), 16).toUpper().rightJustified(4, u'0');
        throw Failure(QStringLiteral("「%1」（U+%2）は設定ファイルに保存できない文字です。"
                                     "この文字を使わずに入力し直してください。")
                          .arg(offending, code));
    }
    return bytes + "\r\n";
}

void writeSettingsFile(const QString& localPath, const QByteArray& bytes) {
    const QFileInfo info(localPath);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        throw cannotWrite(localPath, QStringLiteral("フォルダ「%1」がありません。")
                                         .arg(QDir::toNativeSeparators(folder.filePath())));
    if (info.isDir())
        throw cannotWrite(localPath, QStringLiteral("同じ名前のフォルダがあります。"));
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
        throw cannotWrite(localPath, QStringLiteral("ファイルが読み取り専用になっています。"));
    if (!folder.isWritable())
        throw cannotWrite(localPath, QStringLiteral("フォルダ「%1」に書き込む権限がありません。")
                                         .arg(QDir::toNativeSeparators(folder.filePath())));

    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw cannotWrite(localPath, file.errorString());
}

} // namespace fumikura
