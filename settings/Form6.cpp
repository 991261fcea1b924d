#include "Form6.h"

#include "Caption.h"
#include "DrivePaths.h"
#include "ErrorTraps.h"
#include "Look.h"
#include "PictureButton.h"
#include "Platform.h"
#include "SettingsFile.h"
#include "WindowSet.h"

#include <QLabel>
#include <QLineEdit>

namespace fumikura {
namespace {

QLabel* valueLabel(const char* name, QRect geometry, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

Form6::Form6(WindowSet& windows) : Window(windows, {4680, 3195}, std::nullopt) {
    setObjectName(QStringLiteral("Form6"));

    // The two headings differ on purpose: the server's is italic, the address's bold.
    Label1 = addCaption("Label1", QStringLiteral("SMTPサーバ名"), twips(120, 240, 2415, 375),
                        popFont(15.75, QFont::Normal, true));
    Label5 =
        addCaption("Label5", QStringLiteral("現在："), twips(240, 960, 975, 375), popFont(14.25));
    Label2 = addCaption("Label2", QStringLiteral("メールアドレス"), twips(120, 1320, 2535, 495),
                        popFont(15.75, QFont::Bold));
    Label6 =
        addCaption("Label6", QStringLiteral("現在："), twips(240, 2160, 975, 375), popFont(14.25));
    // The current values, in the window's own font.
    Label3 = valueLabel("Label3", twips(1320, 960, 3495, 375), this);
    Label4 = valueLabel("Label4", twips(1320, 2160, 3495, 255), this);

    Text1 = addEdit("Text1", twips(960, 600, 3615, 375));
    Text2 = addEdit("Text2", twips(960, 1800, 3615, 375));
    Command1 = addPictureButton("Command1", artwork(QStringLiteral("face-confirm")),
                                QStringLiteral("保存して閉じる"), twips(2160, 2400, 1335, 975));
    Command2 = addPictureButton("Command2", artwork(QStringLiteral("face-close-small")),
                                QStringLiteral("閉じる"), twips(4200, 0, 495, 495));
    Command3 = addPictureButton("Command3", artwork(QStringLiteral("face-close-large")),
                                QStringLiteral("閉じる"), twips(3840, 2520, 855, 735));

    setTabOrder({Text1, Text2, Command1, Command2, Command3});
    Text1->setFocus();

    on(Command1, &PictureButton::clicked, [this] { Command1_Click(); });
    on(Command2, &PictureButton::clicked, [this] { Command2_Click(); });
    on(Command3, &PictureButton::clicked, [this] { Command3_Click(); });
}

void Form6::Form_Load() {
    // The current values are the install-folder files as they are now, read each time the window
    // is made: the window closes after a save, so the send, which reaches it again, uses what was
    // saved, and a window closed without saving leaves the files, and so the send, as they were.
    // A file that is missing or cannot be read leaves its label empty; one that is there but
    // cannot be read keeps why, for the send to tell instead of "not set".
    const DrivePaths drive = windows().platform().drivePaths();
    const SettingsRead server = readSettingsFile(drive.localPath(paths::kServerFileRead));
    Label3->setText(server.value);
    if (!server.problem.isEmpty())
        serverProblem_ =
            server.problem + QStringLiteral("「設定」で送信（SMTP）サーバー名を入力し直して、保存し"
                                            "てください。");
    const SettingsRead address = readSettingsFile(drive.localPath(paths::kAddressFile));
    Label4->setText(address.value);
    if (!address.problem.isEmpty())
        addressProblem_ =
            address.problem + QStringLiteral("「設定」であなたのメールアドレスを入力し直して、保存"
                                             "してください。");

    // The edit boxes start from the current values, so that 決定 pressed without typing writes
    // back what is saved. A value offered in the documents folder takes a box's place instead.
    Text1->setText(Label3->text());
    Text2->setText(Label4->text());
    resumeNext(
        [&] { setOfferedServer(readSettingsValue(drive.localPath(paths::kDocumentsServerFile))); });
    resumeNext([&] {
        setOfferedAddress(readSettingsValue(drive.localPath(paths::kDocumentsAddressFile)));
    });
}

void Form6::Command1_Click() {
    // Both values are checked before anything is written: a value that the file cannot hold
    // stops the save with both files untouched. The two files are then saved as a pair: either
    // both take their new values or neither changes.
    const QByteArray server = settingsFileBytes(Text1->text());
    const QByteArray address = settingsFileBytes(Text2->text());
    const DrivePaths drive = windows().platform().drivePaths();
    writeSettingsFiles({{drive.localPath(paths::kServerFileWritten), server},
                        {drive.localPath(paths::kAddressFile), address}});
    windows().close<Form6>();
}

void Form6::Command2_Click() {
    windows().close<Form6>();
}

void Form6::Command3_Click() {
    windows().close<Form6>();
}

QString Form6::currentServer() const {
    return Label3->text();
}

QString Form6::currentServerProblem() const {
    return serverProblem_;
}

void Form6::setCurrentServer(const QString& server) {
    Label3->setText(server);
    serverProblem_.clear();
}

QString Form6::currentAddress() const {
    return Label4->text();
}

QString Form6::currentAddressProblem() const {
    return addressProblem_;
}

void Form6::setCurrentAddress(const QString& address) {
    Label4->setText(address);
    addressProblem_.clear();
}

void Form6::setOfferedServer(const QString& server) {
    if (!server.isEmpty())
        Text1->setText(server);
}

void Form6::setOfferedAddress(const QString& address) {
    if (!address.isEmpty())
        Text2->setText(address);
}

} // namespace fumikura
