/*
 * Keeps one draft letter as a JSON file in a folder and reads it back. encode and decode convert
 * between a Draft and its bytes. write puts the encoded bytes into a temporary file beside the
 * target, syncs it, renames it over draft.json and then syncs the folder. load reads and decodes
 * the file, and renames any file that cannot be read as a draft to a stamped name beside it. Each
 * failure becomes a Japanese message that failed() builds from an errno value through reason().
 */
#include "DraftFile.h"

#include "DurableFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fumikura {
namespace {

constexpr auto kFileName = "draft.json";
constexpr auto kFormat = "fumikura-draft";
constexpr int kVersion = 1;
// A draft larger than this is not one the program wrote: it is treated as broken, not read whole.
constexpr qint64 kLargestDraft = 256LL * 1024 * 1024;

// Why a file operation failed, as the user reads it.
QString reason(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("ディスクの空きがありません");
    case EDQUOT:
        return QStringLiteral("ディスクの使用量の上限に達しています");
    case EACCES:
    case EPERM:
        return QStringLiteral("書き込みが許可されていません");
    case EROFS:
        return QStringLiteral("読み取り専用の場所です");
    case EEXIST:
    case ENOTDIR:
        return QStringLiteral("フォルダーの場所に同じ名前のファイルがあります");
    case EIO:
        return QStringLiteral("ディスクの読み書きに失敗しました");
    default:
        return QStringLiteral("エラー %1: %2")
            .arg(error)
            .arg(QString::fromLocal8Bit(strerror(error)));
    }
}

QString failed(const QString& what, int error) {
    return QStringLiteral("%1（%2）").arg(what, reason(error));
}

// Syncs the folder, so that a rename or removal in it survives a power cut; sets errno when not.
bool syncFolder(const QString& folder) {
    // The std::string argument selects the helper from DurableFiles.h rather than this QString
    // overload, so the call does not recurse.
    const int error = fumikura::syncFolder(QFile::encodeName(folder).toStdString());
    errno = error;
    return error == 0;
}

} // namespace

// cleanPath drops a trailing or doubled separator, so "/a/b/" gives path() "/a/b/draft.json".
DraftFile::DraftFile(QString folder) : folder_(QDir::cleanPath(std::move(folder))) {}

QString DraftFile::path() const {
    return folder_ + u'/' + QLatin1String(kFileName);
}

QByteArray DraftFile::encode(const Draft& draft) {
    QJsonObject object{
        {QStringLiteral("format"), QLatin1String(kFormat)},
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("saved"), QDateTime::currentDateTime().toString(Qt::ISODate)},
        {QStringLiteral("recipient"), draft.recipient},
        {QStringLiteral("subject"), draft.subject},
        {QStringLiteral("body"), draft.body},
        {QStringLiteral("attachment"), draft.attachment},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<Draft> DraftFile::decode(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A document that parses but is an array or a bare value is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A missing or non-numeric version reads as 0 through toInt(), so it never matches kVersion
    // and the file counts as broken.
    if (object.value(QStringLiteral("format")).toString() != QLatin1String(kFormat) ||
        object.value(QStringLiteral("version")).toInt() != kVersion)
        return std::nullopt;
    Draft draft;
    const std::pair<const char*, QString*> fields[] = {
        {"recipient", &draft.recipient},
        {"subject", &draft.subject},
        {"body", &draft.body},
        {"attachment", &draft.attachment},
    };
    for (const auto& [name, field] : fields) {
        const QJsonValue value = object.value(QLatin1String(name));
        // A field that is absent stays empty, so a file without "attachment" still loads. A field
        // of another type, such as "body": 42, refuses the whole file.
        if (value.isUndefined())
            continue;
        if (!value.isString())
            return std::nullopt;
        *field = value.toString();
    }
    return draft;
}

DraftFile::Loaded DraftFile::load() const {
    Loaded loaded;
    QFile file(path());
    if (!file.exists())
        return loaded;
    // The size check comes before open, so an oversized file is never read into memory; it goes
    // straight to the rename below.
    if (file.size() <= kLargestDraft && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // readAll can return only part of the file when a read fails; such bytes are not decoded
        // but set aside.
        const bool readWhole = file.error() == QFileDevice::NoError;
        file.close();
        if (readWhole) {
            loaded.draft = decode(bytes);
            if (loaded.draft)
                return loaded;
        }
    }
    // Kept aside under a name of its own, for the user (or a helper) to look at.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path() + QStringLiteral(".broken-") + stamp;
    // When the stamped name is taken, suffixes -2, -3 and so on follow the stamp until a free name
    // is found.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path() + QStringLiteral(".broken-%1-%2").arg(stamp).arg(n);
    if (::rename(QFile::encodeName(path()).constData(), QFile::encodeName(aside).constData()) ==
        0) {
        // The result is ignored because the file has already been moved.
        syncFolder(folder_);
        loaded.keptAside = aside;
    } else {
        loaded.error = failed(QStringLiteral("壊れた下書きを別の名前にできませんでした"), errno);
    }
    return loaded;
}

QString DraftFile::write(const Draft& draft) const {
    if (!QDir().mkpath(folder_)) {
        // QDir does not tell why: the last step again gives the reason.
        ::mkdir(QFile::encodeName(folder_).constData(), S_IRWXU);
        return failed(QStringLiteral("下書きのフォルダーを作れませんでした"), errno);
    }
    const QByteArray bytes = encode(draft);
    QByteArray temporary = QFile::encodeName(folder_ + QStringLiteral("/.draft.json.XXXXXX"));
    // mkostemp rewrites the XXXXXX in temporary in place, so later steps rename or unlink the file
    // it actually created.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failed(QStringLiteral("下書きを保存できませんでした"), errno);
    // Only the user reads the letter.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    // error keeps the first failure, in order: write, then fsync, then close.
    int error = writeAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    const bool written = error == 0;
    const bool closed = ::close(fd) == 0;
    if (written && !closed)
        error = errno;
    // The rename runs only after the bytes are synced and the descriptor is closed, so a failed
    // write leaves the old draft as it was.
    if (!written || !closed ||
        ::rename(temporary.constData(), QFile::encodeName(path()).constData()) != 0) {
        // errno describes the rename only when the earlier steps succeeded; otherwise error keeps
        // their reason.
        if (written && closed)
            error = errno;
        ::unlink(temporary.constData());
        return failed(QStringLiteral("下書きを保存できませんでした"), error);
    }
    if (!syncFolder(folder_))
        return failed(QStringLiteral("下書きを保存できませんでした"), errno);
    return {};
}

QString DraftFile::remove() const {
    if (::unlink(QFile::encodeName(path()).constData()) != 0) {
        // A missing file counts as removed, so calling remove twice returns the empty text both
        // times.
        if (errno == ENOENT)
            return {};
        return failed(QStringLiteral("下書きを消せませんでした"), errno);
    }
    // The unlink has already happened, so a failed folder sync is not reported.
    syncFolder(folder_);
    return {};
}

} // namespace fumikura
