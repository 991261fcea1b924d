#pragma once

#include "Window.h"

class QLabel;
class QLineEdit;

namespace fumikura {

// The settings window. Its current-value labels hold the server name (Label3) and the mail address
// (Label4) read at start-up; its edit boxes (Text1, Text2) the values being edited.
class Form6 : public Window {
    Q_OBJECT
public:
    explicit Form6(WindowSet& windows);

    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* Text1;
    QLineEdit* Text2;
};

} // namespace fumikura
