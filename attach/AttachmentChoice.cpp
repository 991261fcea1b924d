/*
 * Records a file's size and last-change time at the moment it is chosen, names it for the user
 * from those values, and later compares them with the file as it stands so the send can refuse a
 * file that has changed, moved or become a folder since.
 */
#include "AttachmentChoice.h"

#include <QFileInfo>

namespace fumikura {

AttachmentChoice AttachmentChoice::of(const QString& path) {
    AttachmentChoice choice;
    choice.path = path;
    // With no path, size stays empty and problem() reports nothing.
    if (path.isEmpty())
        return choice;
    const QFileInfo file(path);
    // A folder or missing path leaves size empty, so label() shows 見つかりません.
    if (file.isFile()) {
        choice.size = file.size();
        choice.modified = file.lastModified();
    }
    return choice;
}

QString AttachmentChoice::label(const std::function<QString(qint64)>& sizeText) const {
    const QString name = QFileInfo(path).fileName();
    return QStringLiteral("%1（%2）")
        .arg(name.isEmpty() ? path : name,
             size ? sizeText(*size) : QStringLiteral("見つかりません"));
}

QString AttachmentChoice::problem() const {
    if (path.isEmpty())
        return {};
    const QFileInfo file(path);
    if (file.isDir())
        return QStringLiteral("添付ファイルに選ばれている「%1」はフォルダーです。"
                              "添付するファイルを選び直してください。メールは送信していません。")
            .arg(path);
    if (!file.isFile())
        return QStringLiteral("添付ファイル「%1」が見つかりません。移動したり削除したりしていないか"
                              "確かめて、添付ファイルを選び直してください。"
                              "メールは送信していません。")
            .arg(path);
    // A file absent when chosen but present now has no recorded size, so it counts as changed.
    if (!size || *size != file.size() || modified != file.lastModified())
        return QStringLiteral("添付ファイル「%1」は、選んだあとで変更されています。"
                              "中身を確かめてから、添付ファイルを選び直してください。"
                              "メールは送信していません。")
            .arg(path);
    return {};
}

} // namespace fumikura
