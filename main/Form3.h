#pragma once

#include "Window.h"

class QLabel;
class QLineEdit;

namespace fumikura {

class Caption;
class PictureButton;
class RichTextBox;

// The main compose window: recipient, subject and body, the row of picture buttons, and the tools
// of the reading conversion and the dictionary look-up below. It lives for the whole run; its two
// end buttons, and its frame's close box, end the program.
class Form3 : public Window {
    Q_OBJECT
public:
    explicit Form3(WindowSet& windows);

    void Form_Load();
    void Command1_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command9_Click();
    void Command2_Click();
    void Command7_Click();
    void Command8_Click();

    PictureButton* Command3;
    Caption* Label1;
    QLineEdit* Text1;
    PictureButton* Command6;
    QLabel* Image3;
    Caption* Label5;
    QLineEdit* Text5;
    PictureButton* Command5;
    PictureButton* Command1;
    PictureButton* Command8;
    PictureButton* Command4;
    PictureButton* Command9;
    RichTextBox* RichTextBox1;
    QLabel* Image2;
    PictureButton* Command2;
    Caption* Label6;
    QLabel* Image1;
    QLineEdit* Text4;
    Caption* Label7;
    QLineEdit* Text2;
    PictureButton* Command7;
    Caption* Label2;
    RichTextBox* RichTextBox2;

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace fumikura
