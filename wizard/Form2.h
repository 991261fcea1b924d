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

    // Joins the letter into the main window's body, copies recipient and subject there, and
    // shows the main window. The wizard stays open with everything in it.
    void Command1_Click();
    // The two close buttons close the wizard; the main window is left as it is.
    void Command2_Click();
    void Command3_Click();
    // Each change of a box's tick stamps the current date (time) into Text1 (Text2), or clears it.
    void Check1_Click();
    void Check2_Click();

    QLabel* Image1;
    Caption* Label11;
    QLineEdit* Text5;
    Caption* Label12;
    QLineEdit* Text6;
    Caption* Label1;
    PhraseList* List1;
    Caption* Label3;
    PhraseList* List3;
    Caption* Label4;
    PhraseList* List4;
    Caption* Label5;
    PhraseList* List5;
    Caption* Label6;
    PhraseList* List6;
    Caption* Label7;
    RichTextBox* RichTextBox1;
    Caption* Label8;
    PhraseList* List7;
    Caption* Label2;
    PhraseList* List2;
    Caption* Label9;
    QLineEdit* Text3;
    QComboBox* Combo1;
    Caption* Label10;
    QLineEdit* Text4;
    QCheckBox* Check1;
    QCheckBox* Check2;
    QLineEdit* Text1;
    QLineEdit* Text2;
    PictureButton* Command3;
    PictureButton* Command1;
    PictureButton* Command2;
};

} // namespace fumikura
