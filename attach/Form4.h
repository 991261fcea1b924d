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
// picked with the browse; the send reads it from there. The viewer button shows the picture it
// names in the preview window Form9.
class Form4 : public Window {
    Q_OBJECT
public:
    explicit Form4(WindowSet& windows);

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

    QLabel* Image1;
    Caption* Label1;
    Caption* Label2;
    QLineEdit* Text1;
    QPushButton* Command1;
    PictureButton* Command4;
    Caption* Label6;
    PictureButton* Command2;
    PictureButton* Command3;
    CommonDialog* CommonDialog1;
};

} // namespace fumikura
