#pragma once

#include "Window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace fumikura {

class Caption;
class PhraseList;
class PictureButton;
class RichTextBox;

// The letter wizard: one numbered caption per section of a formal letter, with a list of
// ready-made phrases or a field to type in, the honorific picker, the date and time boxes, the
// recipient and subject, and the compose button that hands the letter to the main window. It
// holds nothing outside its controls; closing it discards everything picked, typed or stamped.
//
// The stamp fields Text1 and Text2 lie out of sight (under Command1, and below the client area):
// the date and time boxes write them, and the compose button reads them.
class Form2 : public Window {
    Q_OBJECT
public:
    explicit Form2(WindowSet& windows);

    // Joins the letter into the main window's body (Ctrl+Z there brings the old body back),
    // copies recipient and subject there unless they are empty, and shows the main window. The
    // wizard stays open with everything in it.
    void Command1_Click(); // 決定 — compose the letter into the main window
    // The two close buttons close the wizard; the main window is left as it is.
    void Command2_Click(); // 閉じる (×) — close the wizard
    void Command3_Click(); // 閉じる (Close) — close the wizard
    // Each change of a box's tick stamps the current date (time) into Text1 (Text2), or clears it.
    void Check1_Click(); // 日付をつける — stamp or clear the date
    void Check2_Click(); // 時刻をつける — stamp or clear the time

    QLabel* Image1;            // 手紙ウィザード — the wizard banner
    Caption* Label11;          // 宛先 — caption of Text5
    QLineEdit* Text5;          // 宛先 — the recipient's address, for the main window
    Caption* Label12;          // 件名 — caption of Text6
    QLineEdit* Text6;          // 件名 — the subject, for the main window
    Caption* Label1;           // 1.頭語 — caption of List1
    PhraseList* List1;         // 頭語 — the opening word (拝啓…)
    Caption* Label3;           // 2.時候 — caption of List3
    PhraseList* List3;         // 時候 — the seasonal greeting
    Caption* Label4;           // 3.安否確認 — caption of List4
    PhraseList* List4;         // 安否確認 — asking after the addressee
    Caption* Label5;           // 4.自分の安否 — caption of List5
    PhraseList* List5;         // 自分の安否 — the writer's own news
    Caption* Label6;           // 6.起こし語句 — caption of List6
    PhraseList* List6;         // 起こし語句 — the phrase leading into the main text
    Caption* Label7;           // 7.主文(本文) — caption of RichTextBox1
    RichTextBox* RichTextBox1; // 主文 — the main text, typed by the user
    Caption* Label8;           // 8.末文 — caption of List7
    PhraseList* List7;         // 末文 — the closing sentence
    Caption* Label2;           // 9.結語 — caption of List2
    PhraseList* List2;         // 結語 — the closing word (敬具…)
    Caption* Label9;           // 10.宛名（ハンドルネーム） — caption of Text3, Combo1
    QLineEdit* Text3;          // 宛名 — the addressee's (handle) name
    QComboBox* Combo1;         // 敬称 — the honorific after the addressee (様…)
    Caption* Label10;          // 11.差出人（ハンドルネーム） — caption of Text4
    QLineEdit* Text4;          // 差出人 — the sender's (handle) name
    QCheckBox* Check1;         // 日付をつける。 — add the date
    QCheckBox* Check2;         // 時刻をつける。 — add the time
    QLineEdit* Text1;          // 日付 — the date stamp, out of sight
    QLineEdit* Text2;          // 時刻 — the time stamp, out of sight
    PictureButton* Command3;   // 閉じる (Close) — close, bottom right
    PictureButton* Command1;   // 決定 — compose the letter
    PictureButton* Command2;   // 閉じる (×) — close, top right
};

} // namespace fumikura
