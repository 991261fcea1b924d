#pragma once

#include "Window.h"

class QLineEdit;

namespace fumikura {

// The attachment window. Its path box Text1 holds the full path of the file to send.
class Form4 : public Window {
    Q_OBJECT
public:
    explicit Form4(WindowSet& windows);

    QLineEdit* Text1;
};

} // namespace fumikura
