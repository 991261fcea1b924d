#include "RecipientCompleter.h"

#include "RecentAddresses.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QStringListModel>
#include <algorithm>

namespace fumikura {

namespace {

bool isRecipientSeparator(QChar c) {
    return c == u',' || c == u';' || c == u'\uFF0C' || c == u'\u3001' || c == u'\uFF1B';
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
    qsizetype start = box_->cursorPosition();
    while (start > 0 && !isRecipientSeparator(text.at(start - 1)))
        --start;
    while (start < box_->cursorPosition() && text.at(start).isSpace())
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
    qsizetype end = box_->cursorPosition();
    while (end < text.size() && !isRecipientSeparator(text.at(end)))
        ++end;
    const qsizetype start = std::min(start_, end);
    box_->setText(text.left(start) + entry + text.mid(end));
    box_->setCursorPosition(int(start + entry.size()));
}

} // namespace fumikura
