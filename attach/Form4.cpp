#include "Form4.h"

#include "Caption.h"
#include "CommonDialog.h"
#include "Composer.h"
#include "Form9.h"
#include "ImageControl.h"
#include "Look.h"
#include "PictureButton.h"
#include "WindowSet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fumikura {

Form4::Form4(WindowSet& windows) : Window(windows, {6120, 4500}, QPoint(4725, 3435)) {
    setObjectName(QStringLiteral("Form4"));

    // The banner starts 8 pixels above the client area, which cuts off its top.
    Image1 = addPicture("Image1", artwork(QStringLiteral("banner-attach")),
                        twips(240, -120, 3000, 1920));

    Label1 = addCaption("Label1", QStringLiteral("ウィザード"), twips(3360, 1080, 2535, 495),
                        popFont(20.25));
    QPalette black = Label1->palette();
    black.setColor(QPalette::WindowText, QColor(0, 0, 0));
    Label1->setPalette(black);
    // The path box covers this caption's right part; the digit stays visible at its left.
    Label2 = addCaption("Label2", QStringLiteral("1"), twips(120, 1920, 495, 375), popFont(15.75));
    Label6 = addCaption("Label6", QStringLiteral("で開く。"), twips(3720, 2880, 1935, 375),
                        popFont(20.25));

    Text1 = addEdit("Text1", twips(480, 1920, 4815, 375));
    Command1 = new QPushButton(QStringLiteral("参照"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips(5400, 1920, 735, 375));
    Command1->setFont(popFont(14.25));
    Command1->setAccessibleName(QStringLiteral("ファイルを選ぶ"));
    // Neither Enter nor Esc presses a button of this window.
    Command1->setAutoDefault(false);
    Command4 =
        addPictureButton("Command4", artwork(QStringLiteral("face-viewer")),
                         QStringLiteral("簡易画像ビューアーで開く"), twips(2160, 2520, 1455, 975));
    Command2 = addPictureButton("Command2", artwork(QStringLiteral("face-close-small")),
                                QStringLiteral("閉じる"), twips(5520, 120, 495, 495));
    Command3 = addPictureButton("Command3", artwork(QStringLiteral("face-close-large")),
                                QStringLiteral("閉じる"), twips(5160, 3600, 975, 855));

    CommonDialog1 = new CommonDialog(*this);
    CommonDialog1->setObjectName(QStringLiteral("CommonDialog1"));

    setTabOrder({Text1, Command1, Command4, Command2, Command3});
    Text1->setFocus();

    on(Text1, &QLineEdit::textChanged, [this] { Text1_Change(); });
    on(Command1, &QPushButton::clicked, [this] { Command1_Click(); });
    on(Command2, &PictureButton::clicked, [this] { Command2_Click(); });
    on(Command3, &PictureButton::clicked, [this] { Command3_Click(); });
    on(Command4, &PictureButton::clicked, [this] { Command4_Click(); });
}

void Form4::Form_Load() {
    const QString path = windows().composer().attachmentPath();
    CommonDialog1->setFileName(path);
    Text1->setText(path);
}

void Form4::Text1_Change() {
    Composer& main = windows().composer();
    if (main.attachmentPath() != Text1->text())
        main.setAttachmentPath(Text1->text());
}

void Form4::Command1_Click() {
    CommonDialog1->setFilter(QStringLiteral("全てのファイル(*.*)|*.*"));
    const bool picked = CommonDialog1->showOpen();
    // After a cancel the dialog still holds the last file picked here (or the one the window
    // started with), or nothing: that replaces whatever was typed into the box, as a pick does.
    Text1->setText(CommonDialog1->fileName());
    // A file picked again is taken as it is now, even when its path has not changed.
    if (picked)
        windows().composer().setAttachmentPath(CommonDialog1->fileName());
}

void Form4::Command2_Click() {
    windows().close<Form4>();
}

void Form4::Command3_Click() {
    windows().close<Form4>();
}

void Form4::Command4_Click() {
    // The preview window comes first: it is on the screen, with the picture it showed before,
    // while the file loads and when a failure is reported. The load runs on another thread, and
    // closing the preview gives it up.
    windows().show<Form9>().showPictureFile(Text1->text());
}

void Form4::setAttachmentPath(const QString& path) {
    CommonDialog1->setFileName(path);
    Text1->setText(path);
}

} // namespace fumikura
