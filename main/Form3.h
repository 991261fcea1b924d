#pragma once

#include "Composer.h"
#include "Window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace fumikura {

struct AttachmentChoice;
class Caption;
class DraftKeeper;
struct Draft;
struct Mail;
class PictureButton;
class RecipientCompleter;
class RichTextBox;

// The main compose window: recipient, subject and body, the row of picture buttons, and the tools
// of the reading conversion and the dictionary look-up below. It lives for the whole run; its two
// end buttons, and its frame's close box, end the program. The letter not yet sent is kept as a
// draft while it is written and at the program's end, and comes back at the next start.
class Form3 : public Window, public Composer {
    Q_OBJECT
public:
    explicit Form3(WindowSet& windows);

    void Form_Load();       // 起動 — fill Form6's edit boxes from the documents-folder files
    void Command1_Click();  // 送信 — send the mail
    void Command3_Click();  // 終了 (×) — end the program
    void Command4_Click();  // 添付ファイル — show the attachment window
    void Command5_Click();  // 手紙ウィザード — show the letter wizard
    void Command6_Click();  // 設定 — show the settings window
    void Command9_Click();  // 終了 (Close) — end the program
    void Command2_Click();  // ひらがなにする — put the selection's reading in RichTextBox2
    void Command7_Click();  // 辞書で調べる — look up Text2's word in Form7
    void Command8_Click();  // 意味を調べる — look up the body's selection in Form7
    void Command10_Click(); // 添付ファイルを外す (×) — remove the attachment

    // For the wizard: replaces the body with `body` (RichTextBox1) as one edit that Ctrl+Z takes
    // back, then sets the recipient box (Text1) to `recipient` and the subject box (Text5) to
    // `subject`; an empty recipient or subject leaves its box as it is.
    void setLetter(const QString& body, const QString& recipient, const QString& subject) override;

    // For the attachment window and the send: the full path of the file that goes with the mail,
    // empty for none. It is kept in Label3, which shows its name and size.
    QString attachmentPath() const override;
    // For the attachment window: makes `path` the file that goes with the mail, as the file stands
    // now (its size and time of last change are kept with it, for the send to compare); the empty
    // text removes the attachment. The attachment row shows only while there is a file.
    void setAttachmentPath(const QString& path) override;

    PictureButton* Command3;   // 終了 (×) — end the program, top right
    Caption* Label1;           // 宛先 — caption of Text1
    QLineEdit* Text1;          // 宛先 — the recipient's address
    PictureButton* Command6;   // 設定 — settings
    QLabel* Image3;            // メールのマナー — the mail-manners panel
    Caption* Label5;           // 件名 — caption of Text5
    QLineEdit* Text5;          // 件名 — the subject
    PictureButton* Command5;   // 手紙ウィザード — the letter wizard
    PictureButton* Command1;   // 送信 — send
    PictureButton* Command8;   // 意味 — look up the meaning of the selected words
    PictureButton* Command4;   // 添付ファイル — the attachment window
    PictureButton* Command9;   // 終了 (Close) — end the program
    RichTextBox* RichTextBox1; // 本文 — the body
    QLabel* Image2;            // トラブルシューティング — the help panel
    PictureButton* Command2;   // 漢字⇒かんじ — convert the selection to hiragana
    Caption* Label6;           // 現在、選択されている行の文 — caption of Text4
    QLabel* Image1;            // 選択範囲の枠 — the frame around the selection row
    QLineEdit* Text4;          // 選択中の文 — the body's selection, to convert
    Caption* Label7;           // ひらがな — heading of the reading output below it
    QLineEdit* Text2;          // 辞書で調べる語 — the word Command7 looks up
    PictureButton* Command7;   // 辞書で調べる — look up Text2's word
    Caption* Label2;           // 注意書き（最大2行半） — red note: 2½ lines at most
    RichTextBox* RichTextBox2; // ひらがな — the reading of the converted selection
    Caption* Label4;           // 添付 — caption of Label3
    QLabel* Label3; // 添付ファイル — the attachment's name and size; it keeps the file
    QPushButton* Command10; // 添付ファイルを外す (×) — remove the attachment

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Offers the recipients sent to before in Text1 (RecipientCompleter).
    void setUpRecipientCompletion();
    RecipientCompleter* recipientCompleter_ = nullptr;

    // When the recipient box or the sender holds an address as an input method's full-width mode
    // or a stray space left it, asks once whether to send to the corrected form (shown), and
    // puts it into `mail` and the recipient box. False when the user declined: nothing is sent.
    bool confirmCorrectedAddresses(Mail& mail);

    // The letter as the window holds it (recipients, subject, body, attached file), as a key:
    // after a send the server accepted, 送信's property "sentLetter" holds the key of the letter
    // that went, so that the very same letter is not sent twice by a slip.
    QByteArray letterKey() const;

    AttachmentChoice attachment() const;
    // Removes the attachment here and from the attachment window's path box.
    void removeAttachment();

    // Whether the program may end now: the letter is written as a draft first, and when it
    // cannot be, the user is asked whether to end and lose it.
    bool mayEnd();

    // The unsent letter is kept as a draft (DraftKeeper.h) while it is written, and comes back at
    // the next start with a short notice.
    void keepDrafts();
    void restoreDraft();
    Draft draft() const;
    DraftKeeper* drafts_ = nullptr;
};

} // namespace fumikura
