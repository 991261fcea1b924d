#include "RecipientCompleter.h"

#include "RecentAddresses.h"
#include "Recipients.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QStringListModel>
#include <algorithm>

namespace fumikura {

namespace {

// The recipient of `text` that the cursor at `cursor` is in, as the sending component parts the
// list (smtp/Recipients.h): [first, last) in UTF-16 positions of `text`.
std::pair<qsizetype, qsizetype> recipientAround(const QString& text, qsizetype cursor) {
    const QByteArray utf8 = text.toUtf8();
    const qsizetype cursorByte = text.left(cursor).toUtf8().size();
    const smtp::TextSpan span = smtp::recipientAt(
        std::string_view(utf8.constData(), std::size_t(utf8.size())), std::size_t(cursorByte));
    const auto position = [&](std::size_t byte) {
        return QString::fromUtf8(utf8.left(qsizetype(byte))).size();
    };
    return {position(span.begin), position(span.end)};
}

} // namespace

RecipientCompleter::RecipientCompleter(QLineEdit* box, QString addressFile)
    : QObject(box), box_(box), file_(std::move(addressFile)), model_(new QStringListModel(this)),
      completer_(new QCompleter(model_, this)) {
    completer_->setWidget(box_);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setFilterMode(Qt::MatchContains);
    completer_->setModelSorting(QCompleter::UnsortedModel); // the file's order: most recent first
    completer_->setMaxVisibleItems(8);
    connect(box_, &QLineEdit::textEdited, this, [this] { textEdited(); });
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& entry) { insert(entry); });
}

qsizetype RecipientCompleter::recipientStart() const {
    const QString text = box_->text();
    const qsizetype cursor = box_->cursorPosition();
    qsizetype start = std::min(recipientAround(text, cursor).first, cursor);
    while (start < cursor && (text.at(start).isSpace()))
        ++start;
    return start;
}

void RecipientCompleter::textEdited() {
    if (!loaded_) {
        QStringList entries;
        for (const std::string& entry :
             smtp::readRecentAddresses(QFile::encodeName(file_).toStdString()))
            entries.append(QString::fromUtf8(entry.data(), qsizetype(entry.size())));
        model_->setStringList(entries);
        loaded_ = true;
    }
    const QString text = box_->text();
    const qsizetype cursor = box_->cursorPosition();
    start_ = recipientStart();
    QString typed = text.mid(start_, cursor - start_);
    completer_->setCompletionPrefix(typed);
    // Addresses may also be parted by spaces alone ("a@example.jp hana"): with nothing matching
    // the whole, the last word is matched.
    if (completer_->completionCount() == 0 && typed.contains(u' ')) {
        start_ += typed.lastIndexOf(u' ') + 1;
        typed = text.mid(start_, cursor - start_);
        completer_->setCompletionPrefix(typed);
    }
    if (typed.trimmed().isEmpty() || completer_->completionCount() == 0) {
        completer_->popup()->hide();
        return;
    }
    completer_->complete();
}

void RecipientCompleter::insert(const QString& entry) {
    const QString text = box_->text();
    // The recipient being typed ends at the next separator, or with the text.
    const qsizetype end = std::max(recipientAround(text, box_->cursorPosition()).second,
                                   qsizetype(box_->cursorPosition()));
    const qsizetype start = std::min(start_, end);
    box_->setText(text.left(start) + entry + text.mid(end));
    box_->setCursorPosition(int(start + entry.size()));
}

} // namespace fumikura
