#pragma once

#include "Platform.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace fumikura {

// The progress window of a send on the desktop: a small dialog, modal over the whole program,
// titled with the program's caption, that says 「メールを送信しています」 and shows the step, the
// amount sent and a progress bar, with a cancel button below. The button, Esc and the close box
// call `cancel` while the view allows it; otherwise they do nothing. The dialog never closes
// itself: it goes when the send is over and its owner destroys it. While it is open the mouse
// shows the normal arrow instead of the send's busy cursor, so that the button looks usable.
class SendProgressDialog : public QDialog, public ProgressWindow {
    Q_OBJECT
public:
    SendProgressDialog(QWidget* parent, const SendProgressView& view, std::function<void()> cancel);
    ~SendProgressDialog() override;

    void showProgress(const SendProgressView& view) override;
    void bringToFront() override;
    void setShown(bool shown) override;
    QWidget* widget() override { return this; }

    QLabel* heading;           // メールを送信しています
    QLabel* step;              // 接続中, 送信中, 応答待ち …
    QLabel* amount;            // 1.2 MB / 3.4 MB
    QProgressBar* bar;         // the share of the message sent
    QPushButton* cancelButton; // キャンセル, or why the mail can no longer be taken back

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void requestCancel();

    std::function<void()> cancel_;
};

} // namespace fumikura
