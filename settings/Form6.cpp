#include "Form6.h"

#include "Caption.h"
#include "DrivePaths.h"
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

void Form6::Command1_Click() {
    // Both values are checked before anything is written: a value that the file cannot hold
    // stops the save with both files untouched.
    const QByteArray server = settingsFileBytes(Text1->text());
    const QByteArray address = settingsFileBytes(Text2->text());
    const DrivePaths drive = windows().platform().drivePaths();
    writeSettingsFile(drive.localPath(paths::kServerFileWritten), server);
    writeSettingsFile(drive.localPath(paths::kAddressFile), address);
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

void Form6::setCurrentServer(const QString& server) {
    Label3->setText(server);
}

QString Form6::currentAddress() const {
    return Label4->text();
}

void Form6::setCurrentAddress(const QString& address) {
    Label4->setText(address);
}

void Form6::setOfferedServer(const QString& server) {
    Text1->setText(server);
}

void Form6::setOfferedAddress(const QString& address) {
    Text2->setText(address);
}

} // namespace fumikura
