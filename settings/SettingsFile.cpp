#include "SettingsFile.h"

#include "DurableFiles.h"
#include "Failure.h"
#include "RegularFiles.h"
#include "ShiftJis.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fumikura {
namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Why a file operation failed, for the user: a missing permission or folder named, a busy file,
// and otherwise the words every kept file uses (DurableFiles.h).
QString reasonFor(int error, const QString& folder) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("フォルダー「%1」に書き込む権限がありません。").arg(native(folder));
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("フォルダー「%1」がありません。").arg(native(folder));
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("ファイルが使用中です。");
    default:
        return QString::fromStdString(reasonSentence(error));
    }
}

// A step of a save that failed: the file it was for and why.
struct WriteError {
    QString path;
    QString reason;
};

WriteError errnoError(const QString& path, int error) {
    return {path, reasonFor(error, QFileInfo(path).absolutePath())};
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// A name for a file of our own next to `path`, hidden, that no one else uses.
QString siblingName(const QString& path, QStringView purpose) {
    const QFileInfo info(path);
    const QString suffix = QString::number(QRandomGenerator::global()->generate64(), 36);
    return QStringLiteral("%1/.%2.%3-%4")
        .arg(info.absolutePath(), info.fileName(), purpose.toString(), suffix);
}

// Creates a new file next to `target` holding exactly `bytes`, synced to the disk, with the
// permissions of `modeOf` when that file exists (only the user's otherwise). Returns its path;
// throws WriteError naming `target`, and leaves nothing behind, when any step fails.
QString writeBeside(const QString& target, QByteArrayView bytes, const QString& modeOf,
                    QStringView purpose) {
    const QFileInfo info(target);
    std::optional<mode_t> mode;
    struct stat old {};
    if (::stat(encoded(modeOf).constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;
    std::string path;
    int fd = -1;
    bool created = false;
    const QByteArray prefix = encoded(QStringLiteral(".%1.%2-").arg(info.fileName(), purpose));
    if (const int error =
            writeNewFile(encoded(info.absolutePath()).toStdString(),
                         std::string_view(prefix.constData(), prefix.size()),
                         std::string_view(bytes.data(), bytes.size()), mode, path, fd, created))
        throw errnoError(target, error);
    // close() reports what a file system only finds out at the end (NFS, a full disk).
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(path.c_str());
        throw errnoError(target, error);
    }
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Keeps the file at `path` aside under a new name without moving it: a second name for the same
// file where the file system has them, a copy otherwise. Returns the name; throws WriteError.
QString keepAside(const QString& path) {
    for (int attempt = 0; attempt <= 10; ++attempt) {
        const QString aside = siblingName(path, u"old");
        if (::link(encoded(path).constData(), encoded(aside).constData()) == 0)
            return aside;
        if (errno != EEXIST)
            break;
    }
    QFile old(path);
    if (!old.open(QIODevice::ReadOnly))
        throw WriteError{path, old.errorString()};
    const QByteArray bytes = old.readAll();
    if (old.error() != QFileDevice::NoError)
        throw WriteError{path, old.errorString()};
    return writeBeside(path, bytes, path, u"old");
}

// Checks made before anything is written: the folder, for a text that names it, and the read-only
// mark, which the system does not enforce for an administrator.
void checkWritable(const QString& path) {
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        throw WriteError{
            path, QStringLiteral("フォルダー「%1」がありません。").arg(native(folder.filePath()))};
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
        throw WriteError{path, QStringLiteral("ファイルが読み取り専用になっています。")};
}

} // namespace

QString settingsValue(QByteArrayView bytes) {
    // Code page 932 never uses 0x0D inside a two-byte character, so the first CR byte ends the
    // line wherever it stands.
    const qsizetype cr = bytes.indexOf('\r');
    return decodeShiftJis(cr < 0 ? bytes : bytes.first(cr));
}

SettingsRead readSettingsFile(const QString& localPath) {
    const FileRead read =
        readFirstLine(QFile::encodeName(localPath).toStdString(), kSettingsLineLimit, '\r');
    if (read.ok())
        return {settingsValue(QByteArrayView(read.bytes.data(), qsizetype(read.bytes.size()))), {}};
    if (read.refusal.problem == ReadProblem::missing)
        return {};
    return {{}, QStringLiteral("設定ファイル") + QString::fromStdString(read.refusal.reason)};
}

QString readSettingsValue(const QString& localPath) {
    const SettingsRead read = readSettingsFile(localPath);
    if (!read.problem.isEmpty())
        throw Failure(read.problem);
    if (read.value.isEmpty() && !QFileInfo::exists(localPath))
        throw Failure(QStringLiteral("設定ファイル「%1」がありません。").arg(native(localPath)));
    if (read.value.isEmpty() && QFileInfo(localPath).size() == 0)
        throw Failure(QStringLiteral("設定ファイル「%1」が空です。").arg(native(localPath)));
    return read.value;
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

void writeSettingsFiles(const QList<SettingsFileWrite>& files) {
    // Each file on its way: its new bytes written beside it, its old file kept aside, and whether
    // it has taken the file's place.
    struct Step {
        const SettingsFileWrite* file;
        QString written;
        QString aside;
        bool replaced = false;
    };
    // A file that is a symbolic link is written where the link points, and the link stays; a link
    // to a device, a named pipe or a folder is no file of ours to write beside, and is replaced.
    QList<SettingsFileWrite> targets;
    for (const SettingsFileWrite& file : files) {
        const QFileInfo info(file.localPath);
        const bool follow = info.isSymLink() && (info.isFile() || !info.exists());
        targets.append({follow ? info.symLinkTarget() : file.localPath, file.bytes});
    }
    QList<Step> steps;
    for (const SettingsFileWrite& file : targets)
        steps.append({&file, {}, {}, false});

    const auto removeOurs = [&] {
        for (const Step& step : steps)
            for (const QString& ours : {step.written, step.aside})
                if (!ours.isEmpty())
                    ::unlink(encoded(ours).constData());
    };
    const auto folders = [&] {
        QStringList list;
        for (const Step& step : steps)
            list.append(QFileInfo(step.file->localPath).absolutePath());
        list.removeDuplicates();
        return list;
    };

    try {
        for (Step& step : steps)
            checkWritable(step.file->localPath);
        // Everything is written before anything is replaced: a full disk, a read-only drive or a
        // missing permission stops the save here, with every file as it was.
        for (Step& step : steps)
            step.written =
                writeBeside(step.file->localPath, step.file->bytes, step.file->localPath, u"new");
        for (Step& step : steps)
            if (QFileInfo(step.file->localPath).isFile())
                step.aside = keepAside(step.file->localPath);
        for (Step& step : steps) {
            if (::rename(encoded(step.written).constData(),
                         encoded(step.file->localPath).constData()) != 0)
                throw errnoError(step.file->localPath, errno);
            step.written.clear();
            step.replaced = true;
        }
        for (const QString& folder : folders())
            if (const int error = syncFolder(encoded(folder).toStdString()); error != 0)
                throw errnoError(steps.last().file->localPath, error);
    } catch (const WriteError& failed) {
        // Put back what was replaced, last first.
        QStringList changed;
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            if (!step->replaced)
                continue;
            const QByteArray target = encoded(step->file->localPath);
            const bool back = step->aside.isEmpty() ? ::unlink(target.constData()) == 0
                                                    : ::rename(encoded(step->aside).constData(),
                                                               target.constData()) == 0;
            if (!back) {
                // The old file stays under its hidden name beside the new one, where it can still
                // be found.
                changed.prepend(native(step->file->localPath));
            }
            step->aside.clear();
        }
        removeOurs();
        for (const QString& folder : folders())
            syncFolder(encoded(folder).toStdString());
        QString text = QStringLiteral("設定ファイル「%1」に保存できませんでした。%2")
                           .arg(native(failed.path), failed.reason);
        if (changed.isEmpty())
            text += QStringLiteral("設定は何も変更されていません。");
        else
            text += QStringLiteral("元に戻せなかったため、「%1」は新しい内容に変わっています。")
                        .arg(changed.join(QStringLiteral("」「")));
        throw Failure(text);
    }
    removeOurs();
}

void writeSettingsFile(const QString& localPath, const QByteArray& bytes) {
    writeSettingsFiles({{localPath, bytes}});
}

} // namespace fumikura
