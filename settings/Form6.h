#pragma once

#include "Window.h"

class QLabel;
class QLineEdit;

namespace fumikura {

class Caption;
class PictureButton;

// The settings window: the SMTP server name and the user's mail address. The current-value labels
// Label3 and Label4 hold the install-folder files' values, read whenever the window is made, which
// the send uses; the edit boxes Text1 and Text2 the values to save, starting from the current ones
// or from the values offered in the documents folder. Saving writes the two install-folder files as
// a pair and closes the window, so the next send, which makes the window again, uses the saved
// values.
class Form6 : public Window {
    Q_OBJECT
public:
    explicit Form6(WindowSet& windows);

    void Form_Load();      // 読み込み — the current values from the files, the boxes filled
    void Command1_Click(); // 保存して閉じる — write both files, close the window
    void Command2_Click(); // 閉じる (×) — close without saving
    void Command3_Click(); // 閉じる (Close) — close without saving

    // For the other windows; each value lives in its control, and a window built afresh after a
    // close reads the files again.

    // The SMTP server the send uses: Label3's text.
    QString currentServer() const;
    // Why currentServer() is empty although its file is there: the install folder's smpt.txt
    // could not be read (not a regular file, a first line over 4 KB, no permission; see
    // readSettingsFile()). In Japanese, naming the file and the reason, then what to do. Empty
    // when the value was read, and when the file is missing or empty (nothing was set).
    QString currentServerProblem() const;
    // Sets Label3, the current server, until the window is made again; no problem remains.
    void setCurrentServer(const QString& server);
    // The sender's address the send uses: Label4's text.
    QString currentAddress() const;
    // Why currentAddress() is empty although its file is there: Ma.txt could not be read, as for
    // currentServerProblem().
    QString currentAddressProblem() const;
    // Sets Label4, the current address, until the window is made again; no problem remains.
    void setCurrentAddress(const QString& address);
    // Sets the server edit box Text1, the value a save writes unless the user changes it. An empty
    // offer is none: the box keeps what it holds.
    void setOfferedServer(const QString& server);
    // Sets the address edit box Text2, the value a save writes unless the user changes it. An
    // empty offer is none: the box keeps what it holds.
    void setOfferedAddress(const QString& address);

    Caption* Label1;         // SMTPサーバ名 — heading of the server rows
    QLineEdit* Text1;        // SMTPサーバ名 — the server to save
    Caption* Label5;         // 現在： — "current:", before Label3
    QLabel* Label3;          // 現在のサーバ — the saved server, used by the send
    Caption* Label2;         // メールアドレス — heading of the address rows
    QLineEdit* Text2;        // メールアドレス — the address to save
    Caption* Label6;         // 現在： — "current:", before Label4
    QLabel* Label4;          // 現在のアドレス — the saved address, the sender
    PictureButton* Command1; // 保存して閉じる (決定) — save and close
    PictureButton* Command2; // 閉じる (×) — close, top right
    PictureButton* Command3; // 閉じる (Close) — close, bottom right

private:
    QString serverProblem_;
    QString addressProblem_;
};

} // namespace fumikura
