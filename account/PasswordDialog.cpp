/*
 * Builds the modal password question from a PasswordQuestion and gives back what the user typed as
 * a PasswordAnswer. The constructor lays out the request, the selectable server and login names,
 * the password box, the save tick box and, only when the password cannot be kept, a note.
 * takeAnswer() reads the box, empties it through clearPassword() and overwrites its own UTF-8 and
 * UTF-16 copies once the Secret is built. The destructor empties the box again, so a dialog closed
 * with Cancel leaves no typed password in its edit box either.
 */
#include "PasswordDialog.h"

#include "Look.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fumikura {

PasswordDialog::PasswordDialog(const PasswordQuestion& question, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("PasswordDialog"));
    setWindowTitle(kCaption);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    messageLabel = new QLabel(
        QStringLiteral("送信サーバーにログインするためのパスワードを入力してください。"), this);
    messageLabel->setWordWrap(true);
    // Wide enough for the request on one line, with room for the server's name.
    messageLabel->setMinimumWidth(
        messageLabel->fontMetrics().horizontalAdvance(messageLabel->text()) + 8);
    serverLabel = new QLabel(question.server, this);
    serverLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    loginLabel = new QLabel(question.login, this);
    loginLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setAccessibleName(QStringLiteral("パスワード"));
    passwordEdit->setMinimumWidth(320);

    saveBox = new QCheckBox(QStringLiteral("パスワードを保存する"), this);
    saveBox->setObjectName(QStringLiteral("saveBox"));
    // The tick box follows canSave both ways: without a keyring it is unticked and locked, so
    // takeAnswer() always reports save as false.
    saveBox->setChecked(question.canSave);
    saveBox->setEnabled(question.canSave);

    noteLabel = nullptr;
    if (!question.canSave) {
        noteLabel =
            new QLabel(QStringLiteral("パスワードを保存する場所（キーリング）が見つからないため、"
                                      "パスワードは保存できません。今回の送信にだけ使います。"),
                       this);
        noteLabel->setObjectName(QStringLiteral("noteLabel"));
        noteLabel->setWordWrap(true);
    }

    auto* buttons = new QDialogButtonBox(this);
    okButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cancelButton = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    okButton->setDefault(true);
    // The box starts empty, so OK starts disabled; the textChanged connection below turns it on
    // for any non-empty text.
    okButton->setEnabled(false);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("送信サーバー："), serverLabel);
    fields->addRow(QStringLiteral("ログイン名："), loginLabel);
    fields->addRow(QStringLiteral("パスワード："), passwordEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(messageLabel);
    layout->addLayout(fields);
    layout->addWidget(saveBox);
    if (noteLabel != nullptr)
        layout->addWidget(noteLabel);
    layout->addWidget(buttons);
    // SetFixedSize sizes the dialog to its layout, whether or not the note was added, and keeps
    // the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(passwordEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { okButton->setEnabled(!text.isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    passwordEdit->setFocus();
}

PasswordDialog::~PasswordDialog() {
    clearPassword();
}

PasswordAnswer PasswordDialog::takeAnswer() {
    QString text = passwordEdit->text();
    // Once the box is cleared, `text` holds the only reference to the characters: overwriting
    // them in place then copies nothing.
    clearPassword();
    // The Secret is built from these UTF-8 bytes; they are overwritten just after, once the Secret
    // holds its own copy.
    QByteArray utf8 = text.toUtf8();
    PasswordAnswer answer{smtp::Secret(std::string_view(utf8.constData(), utf8.size())),
                          saveBox->isChecked()};
    smtp::wipeBytes(utf8.data(), static_cast<std::size_t>(utf8.size()));
    smtp::wipeBytes(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    return answer;
}

void PasswordDialog::clearPassword() {
    // The blocker keeps clear() from emitting textChanged, so emptying the box does not run the
    // lambda that disables OK.
    const QSignalBlocker blocker(passwordEdit);
    passwordEdit->clear();
}

} // namespace fumikura
