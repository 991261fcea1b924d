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

QString settingsValue(QByteArrayView bytes) {
    // Code page 932 never uses 0x0D inside a two-byte character, so the first CR byte ends the
    // line wherever it stands.
    const qsizetype cr = bytes.indexOf('\r');
    return decodeShiftJis(cr < 0 ? bytes : bytes.first(cr));
}

QString readSettingsValue(const QString& localPath) {
    const QFileInfo info(localPath);
    if (!info.exists())
        throw cannotRead(localPath, QStringLiteral("ファイルがありません。"));
    if (info.isDir())
        throw cannotRead(localPath, QStringLiteral("ファイルではなくフォルダです。"));

    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotRead(localPath, file.errorString());

    // Only the chunks up to the one that holds the first CR are read; settingsValue() cuts there.
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray bytes;
    for (;;) {
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                throw cannotRead(localPath, file.errorString());
            break;
        }
        bytes.append(chunk);
        if (chunk.contains('\r'))
            break;
    }
    if (bytes.isEmpty())
        throw cannotRead(localPath, QStringLiteral("ファイルが空です。"));
    return settingsValue(bytes);
}

QByteArray settingsFileBytes(const QString& value) {
    QByteArray bytes;
    QString offending;
    if (!encodeShiftJis(value, bytes, &offending)) {
        // The code point of a surrogate pair, or the unit itself: a lone surrogate (half of a
        // character, as a damaged paste can leave) is named by its own value, not as U+FFFD.
        const char32_t point =
            offending.size() == 2 && offending[0].isHighSurrogate() && offending[1].isLowSurrogate()
                ? QChar::surrogateToUcs4(offending[0], offending[1])
                : char32_t(offending.isEmpty() ? 0 : offending[0].unicode());
        const QString code = QString::number(point, 16).toUpper().rightJustified(4, u'0');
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
