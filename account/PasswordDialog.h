#pragma once

#include "Platform.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fumikura {

// The small modal dialog that asks for the password of a login at a mail server, in Japanese,
// with a tick box 「パスワードを保存する」 (ticked). When there is no keyring to keep the password
// in, the tick box is off and cannot be ticked, and a note says that the password serves this
// send only. OK stays disabled while the password box is empty.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    PasswordDialog(const PasswordQuestion& question, QWidget* parent = nullptr);
    ~PasswordDialog() override;

    // The password typed and the tick box. Takes the password out of the edit box, which is
    // empty afterwards.
    PasswordAnswer takeAnswer();

    QLabel* messageLabel;
    QLabel* serverLabel;
    QLabel* loginLabel;
    QLineEdit* passwordEdit;
    QCheckBox* saveBox;
    QLabel* noteLabel; // only when the password cannot be kept
    QPushButton* okButton;
    QPushButton* cancelButton;

private:
    void clearPassword();
};

} // namespace fumikura
