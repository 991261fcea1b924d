#include "RecipientCompleter.h"

#include "RecentAddresses.h"
#include "Recipients.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStringListModel>
#include <QWindow>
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

RecipientCompleter::RecipientCompleter(QLineEdit* box, QString addressFile,
                                       std::function<void(const QString&)> report)
    : QObject(box), box_(box), file_(std::move(addressFile)), report_(std::move(report)),
      model_(new QStringListModel(this)), completer_(new QCompleter(model_, this)) {
    completer_->setWidget(box_);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setFilterMode(Qt::MatchContains);
    completer_->setModelSorting(QCompleter::UnsortedModel); // the file's order: most recent first
    completer_->setMaxVisibleItems(8);
    // After QCompleter's own filter on the list, so that this one sees the clicks first.
    completer_->popup()->installEventFilter(this);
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
        const smtp::RecentAddressList list =
            smtp::loadRecentAddresses(QFile::encodeName(file_).toStdString());
        for (const std::string& entry : list.entries)
            entries.append(QString::fromUtf8(entry.data(), qsizetype(entry.size())));
        model_->setStringList(entries);
        loaded_ = true;
        // Said once in a run: the completion is a help, and typing goes on without it.
        if (!list.problem.empty() && report_ && !reported_) {
            reported_ = true;
            report_(QString::fromStdString(list.problem));
        }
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
    // A remembered recipient typed or pasted whole leaves nothing to complete: a list left open
    // would only be in the way of the next click.
    const bool whole =
        completer_->completionCount() == 1 &&
        completer_->currentCompletion().compare(typed.trimmed(), Qt::CaseInsensitive) == 0;
    if (typed.trimmed().isEmpty() || completer_->completionCount() == 0 || whole) {
        completer_->popup()->hide();
        return;
    }
    completer_->complete();
}

bool RecipientCompleter::eventFilter(QObject* watched, QEvent* event) {
    QAbstractItemView* const list = completer_->popup();
    if (watched != list || event->type() != QEvent::MouseButtonPress || !list->isVisible())
        return false;
    const auto* press = static_cast<QMouseEvent*>(event);
    const QPoint global = press->globalPosition().toPoint();
    if (list->rect().contains(list->mapFromGlobal(global)))
        return false; // a choice in the list
    // A click outside the list closes it and also does what it was aimed at: a click on 件名
    // puts the cursor there, so that what the user types next does not land in 宛先, and a click
    // on a button presses it. QCompleter's list would only close and keep the click.
    list->hide();
    QWidget* const target = QApplication::widgetAt(global);
    if (target == nullptr || target->window() != box_->window())
        return true;
    // The focus first, as a click gives it: the window system may deliver the release to the
    // closed list before the press below reaches the window, and Qt then gives no focus.
    for (QWidget* taker = target; taker != nullptr; taker = taker->parentWidget()) {
        if (taker->isEnabled() && (taker->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
            taker->setFocus(Qt::MouseFocusReason);
            break;
        }
        if (taker->isWindow())
            break;
    }
    // Then the click itself, handed to the window beneath as the window system would hand it.
    if (QWindow* const window = target->window()->windowHandle()) {
        const QPointF local = window->mapFromGlobal(QPointF(global));
        QCoreApplication::postEvent(
            window, new QMouseEvent(QEvent::MouseButtonPress, local, global, press->button(),
                                    press->buttons(), press->modifiers(), press->pointingDevice()));
        QCoreApplication::postEvent(
            window, new QMouseEvent(QEvent::MouseButtonRelease, local, global, press->button(),
                                    Qt::NoButton, press->modifiers(), press->pointingDevice()));
    }
    return true;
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
