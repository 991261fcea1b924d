#include "DraftFile.h"

#include "DurableFiles.h"
#include "RegularFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fumikura {
namespace {

constexpr auto kFileName = "draft.json";
constexpr auto kFormat = "fumikura-draft";
constexpr int kVersion = 1;
// The temporary file of a write: six letters or digits follow (replaceWholeFile()).
constexpr std::string_view kTemporaryPrefix = ".draft.json.";

// `what` went wrong, and why, in the words every kept file uses (DurableFiles.h).
QString failed(const QString& what, int error) {
    return what + QString::fromStdString(reasonText(error));
}

// Syncs the folder, so that a rename or removal in it survives a power cut; sets errno when not.
bool syncFolder(const QString& folder) {
    const int error = fumikura::syncFolder(QFile::encodeName(folder).toStdString());
    errno = error;
    return error == 0;
}

// The longest stretch of `text` within which a line cannot be broken, by Unicode's line-breaking
// rules as the text box applies them; the spaces that end a stretch do not count.
qsizetype longestUnbrokenRun(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qsizetype longest = 0;
    qsizetype last = 0;
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        qsizetype end = at;
        while (end > last && text.at(end - 1).isSpace())
            --end;
        longest = std::max(longest, end - last);
        last = at;
    }
    return longest;
}

QString unbrokenRunText() {
    return QStringLiteral("本文に、区切りのない%1文字を超える文字の並びがあります")
        .arg(DraftFile::kLongestUnbrokenRun);
}

// Whether `name` is one that write() gives its temporary files.
bool isTemporaryName(std::string_view name) {
    return name.size() == kTemporaryPrefix.size() + 6 && name.starts_with(kTemporaryPrefix) &&
           std::all_of(name.begin() + kTemporaryPrefix.size(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// Removes from the open folder `dir` the temporary files of writes that a crash cut short: regular
// files under write()'s names that no one holds locked. A writer, in this process or in another
// instance of the program, holds its file locked until it has taken the draft's place, and the
// lock goes with the process. A symbolic link, or anything else under such a name, is not ours
// and stays.
void removeLeftovers(DIR* dir, const QString& folder) {
    const int folderFd = ::dirfd(dir);
    bool removed = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        struct stat named {};
        if (::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(named.st_mode))
            continue;
        const int fd = ::openat(folderFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        // Still the same file under that name once the lock is ours.
        struct stat opened {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
            ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev &&
            ::unlinkat(folderFd, entry->d_name, 0) == 0)
            removed = true;
        ::close(fd);
    }
    if (removed)
        syncFolder(folder);
}

// The text of a drafts folder that is there but cannot be read.
QString unreadableFolder(const QString& folder, const std::string& why) {
    return QStringLiteral("下書きのフォルダー「%1」を開けませんでした%2。前回の下書きがあっても元に"
                          "戻せないため、このフォルダーには何も書き込みません。フォルダーを確かめ"
                          "てから、もう一度起動してください。")
        .arg(QDir::toNativeSeparators(folder), QString::fromStdString(why));
}

} // namespace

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
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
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
    const QByteArray folder = QFile::encodeName(folder_);
    struct stat status {};
    int error = ::stat(folder.constData(), &status) == 0 ? 0 : errno;
    if (error == ENOENT)
        return loaded; // nothing written yet: the first write makes the folder
    DIR* dir = nullptr;
    if (error == 0 && S_ISDIR(status.st_mode) && (dir = ::opendir(folder.constData())) == nullptr)
        error = errno;
    if (dir == nullptr) {
        loaded.folderUnreadable = true;
        loaded.error = unreadableFolder(
            folder_, error != 0
                         ? reasonText(error, FileAccess::read)
                         : "（フォルダーではなく" + kindText(fileKind(status.st_mode)) + "です）");
        return loaded;
    }
    removeLeftovers(dir, folder_);
    ::closedir(dir);

    const FileRead read =
        readRegularFile(QFile::encodeName(path()).toStdString(), std::uint64_t(kLargestDraft));
    if (read.refusal.problem == ReadProblem::missing)
        return loaded;
    if (read.ok()) {
        loaded.draft = decode(QByteArray::fromStdString(read.bytes));
        if (loaded.draft && longestUnbrokenRun(loaded.draft->body) <= kLongestUnbrokenRun)
            return loaded;
        if (loaded.draft) {
            // The body box would take minutes to show it.
            loaded.draft.reset();
            loaded.error = QStringLiteral("下書きのファイル「%1」は読み込みません（%2）。")
                               .arg(QDir::toNativeSeparators(path()), unbrokenRunText());
        }
    } else {
        loaded.error =
            QStringLiteral("下書きのファイル") + QString::fromStdString(read.refusal.reason);
    }
    // Kept aside under a name of its own, for the user (or a helper) to look at. rename() moves a
    // symbolic link itself, never what it points to.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path() + QStringLiteral(".broken-") + stamp;
    for (int n = 2; QFileInfo(aside).exists() || QFileInfo(aside).isSymLink(); ++n)
        aside = path() + QStringLiteral(".broken-%1-%2").arg(stamp).arg(n);
    if (::rename(QFile::encodeName(path()).constData(), QFile::encodeName(aside).constData()) ==
        0) {
        syncFolder(folder_);
        loaded.keptAside = aside;
    } else {
        if (!loaded.error.isEmpty())
            loaded.error += u'\n';
        loaded.error += failed(QStringLiteral("壊れた下書きを別の名前にできませんでした"), errno);
    }
    return loaded;
}

QString DraftFile::write(const Draft& draft) const {
    // What could not come back is not written, and the folder is not made for it.
    if (longestUnbrokenRun(draft.body) > kLongestUnbrokenRun)
        return QStringLiteral(
                   "下書きを保存できませんでした（%1。空白か改行を入れると保存できます）")
            .arg(unbrokenRunText());
    const QByteArray bytes = encode(draft);
    if (bytes.size() > kLargestDraft)
        return QStringLiteral("下書きが大きすぎるため保存できませんでした（%1あります。保存できるの"
                              "は%2までです）")
            .arg(
                QString::fromStdString(sizeText(std::uint64_t(bytes.size()), SizeRounding::up)),
                QString::fromStdString(sizeText(std::uint64_t(kLargestDraft), SizeRounding::down)));
    if (!QDir().mkpath(folder_)) {
        // QDir does not tell why: the last step again gives the reason.
        ::mkdir(QFile::encodeName(folder_).constData(), S_IRWXU);
        return failed(QStringLiteral("下書きのフォルダーを作れませんでした"), errno);
    }
    // Whole or not at all; the temporary file is locked until it is in the draft's place, so
    // that load() in another instance of the program does not take it for a crash's leftover.
    WriteStep failedStep;
    if (const int error = replaceWholeFile(QFile::encodeName(path()).toStdString(),
                                           std::string_view(bytes.constData(), bytes.size()),
                                           kTemporaryPrefix, failedStep))
        return failed(QStringLiteral("下書きを保存できませんでした"), error);
    return {};
}

QString DraftFile::remove() const {
    if (::unlink(QFile::encodeName(path()).constData()) != 0) {
        if (errno == ENOENT)
            return {};
        return failed(QStringLiteral("下書きを消せませんでした"), errno);
    }
    syncFolder(folder_);
    return {};
}

} // namespace fumikura
