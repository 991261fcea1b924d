#include "Form2.h"

namespace fumikura {

Form2::Form2(WindowSet& windows) : Window(windows, {10110, 11115}, QPoint(5175, 345)) {
    setObjectName(QStringLiteral("Form2"));
}

} // namespace fumikura
