#include "Form4.h"

#include "Look.h"

#include <QLineEdit>

namespace fumikura {

Form4::Form4(WindowSet& windows) : Window(windows, {6120, 4500}, QPoint(4725, 3435)) {
    setObjectName(QStringLiteral("Form4"));
    Text1 = addEdit("Text1", twips(480, 1920, 4815, 375));
}

} // namespace fumikura
