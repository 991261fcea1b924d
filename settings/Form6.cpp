#include "Form6.h"

#include "Look.h"

#include <QLabel>
#include <QLineEdit>

namespace fumikura {

Form6::Form6(WindowSet& windows) : Window(windows, {4680, 3195}, std::nullopt) {
    setObjectName(QStringLiteral("Form6"));

    // The current-value labels show the stored values in the window's own font.
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(twips(1320, 960, 3495, 375));
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(twips(1320, 2160, 3495, 255));
    Text1 = addEdit("Text1", twips(960, 600, 3615, 375));
    Text2 = addEdit("Text2", twips(960, 1800, 3615, 375));
    setTabOrder(Text1, Text2);
}

} // namespace fumikura
