#pragma once

#include "Window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace fumikura {

class Caption;
class CommonDialog;
class PictureButton;

// The attachment window. Its path box Text1 holds the full path of the file to send, typed or
// picked with the browse; the main window keeps it (Composer::attachmentPath()), so that it stays
// chosen when this window closes, and the send reads it from there. Both stay in step: what is
// typed or picked here shows in the main window, and a new window starts with the main window's
// file. The viewer button shows the picture Text1 names in the preview window Form9.
class Form4 : public Window {
    Q_OBJECT
public:
    explicit Form4(WindowSet& windows);

    void Form_Load();      // 起動 — start with the main window's attachment
    void Text1_Change();   // 添付するファイル — the main window follows the path box
    void Command1_Click(); // 参照 — pick a file into Text1
    void Command2_Click(); // 閉じる (×) — close the window
    void Command3_Click(); // 閉じる (Close) — close the window
    void Command4_Click(); // 簡易画像ビューアーで開く — show Text1's picture in Form9

    // For the main window, when it removes or has sent the attachment: sets the path box, and
    // the file the browse starts with, to `path`.
    void setAttachmentPath(const QString& path);

    QLabel* Image1;              // 添付ファイル — the attachment banner
    Caption* Label1;             // ウィザード — title beside the banner's lettering
    Caption* Label2;             // 1 — the digit left of the path box, which covers the rest
    QLineEdit* Text1;            // 添付するファイル — full path of the file to send
    QPushButton* Command1;       // 参照 — browse for the file
    PictureButton* Command4;     // 簡易画像ビューアー — preview the picture
    Caption* Label6;             // で開く。 — "open with", after the viewer button
    PictureButton* Command2;     // 閉じる (×) — close, top right
    PictureButton* Command3;     // 閉じる (Close) — close, bottom right
    CommonDialog* CommonDialog1; // ファイルを開く — the open-file dialog of Command1
};

} // namespace fumikura
