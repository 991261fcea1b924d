/*
 * Builds the send's progress dialog and routes every way of dismissing it through one cancel
 * check. The constructor lays out the heading, a step-and-amount row, the bar and the button,
 * fills them from the first view and shows the window. Later views arrive through showProgress,
 * which also decides whether the button works. Esc (reject) and the close box (closeEvent) both go
 * to requestCancel. The cursor pushed in the constructor is popped in the destructor, so each
 * dialog adds and removes exactly one override.
 */
#include "SendProgressDialog.h"

#include "Look.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace fumikura {

SendProgressDialog::SendProgressDialog(QWidget* parent, const SendProgressView& view,
                                       std::function<void()> cancel)
    : QDialog(parent), cancel_(std::move(cancel)) {
    setObjectName(QStringLiteral("SendProgressDialog"));
    setWindowTitle(kCaption);
    setWindowModality(Qt::ApplicationModal);

    heading = new QLabel(QStringLiteral("メールを送信しています"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    step = new QLabel(this);
    amount = new QLabel(this);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar = new QProgressBar(this);
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Not auto-default, so the button does not become the default button that Enter presses when
    // it has focus.
    cancelButton->setAutoDefault(false);
    connect(cancelButton, &QPushButton::clicked, this, &SendProgressDialog::requestCancel);

    auto* stepRow = new QHBoxLayout;
    stepRow->addWidget(step);
    stepRow->addStretch();
    stepRow->addWidget(amount);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(stepRow);
    layout->addWidget(bar);
    layout->addLayout(buttonRow);
    setFixedWidth(380);

    // Filled before show, so the window first appears with the send's current step rather than
    // empty labels.
    showProgress(view);
    // The send shows a busy cursor meanwhile; the cancel button wants the ordinary one.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    show();
    bringToFront();
}

SendProgressDialog::~SendProgressDialog() {
    // Pairs with the setOverrideCursor in the constructor; Qt keeps these on a stack, so the
    // send's busy cursor comes back.
    QGuiApplication::restoreOverrideCursor();
}

void SendProgressDialog::showProgress(const SendProgressView& view) {
    step->setText(view.step);
    amount->setText(view.amount);
    bar->setValue(view.percent);
    cancelButton->setText(view.cancelText);
    // A disabled button also makes requestCancel do nothing, so Esc and the close box obey the
    // same view.
    cancelButton->setEnabled(view.canCancel);
}

void SendProgressDialog::bringToFront() {
    raise();
    activateWindow();
}

void SendProgressDialog::setShown(bool shown) {
    setVisible(shown);
    if (shown)
        bringToFront();
}

void SendProgressDialog::reject() {
    requestCancel();
}

void SendProgressDialog::closeEvent(QCloseEvent* event) {
    // Ignored so that the window stays; only the owner removes it, once the send is over.
    event->ignore();
    requestCancel();
}

void SendProgressDialog::requestCancel() {
    if (cancelButton->isEnabled() && cancel_)
        cancel_();
}

} // namespace fumikura
