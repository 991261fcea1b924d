#pragma once

#include "Window.h"

class QLabel;
class QLineEdit;

namespace fumikura {

class Caption;
class PictureButton;

// The settings window: the SMTP server name and the user's mail address. The current-value labels
// Label3 and Label4 hold the values read at start-up, which the send uses; the edit boxes Text1 and
// Text2 the values to save. Saving writes the two install-folder files and closes the window, so a
// saved value takes effect at the next start.
class Form6 : public Window {
    Q_OBJECT
public:
    explicit Form6(WindowSet& windows);

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    Caption* Label1;
    QLineEdit* Text1;
    Caption* Label5;
    QLabel* Label3;
    Caption* Label2;
    QLineEdit* Text2;
    Caption* Label6;
    QLabel* Label4;
    PictureButton* Command1;
    PictureButton* Command2;
    PictureButton* Command3;
};

} // namespace fumikura
