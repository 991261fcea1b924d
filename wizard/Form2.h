#pragma once

#include "Window.h"

namespace fumikura {

// The letter wizard window.
class Form2 : public Window {
    Q_OBJECT
public:
    explicit Form2(WindowSet& windows);
};

} // namespace fumikura
