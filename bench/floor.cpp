// The floor for the start-up benchmark: the least a Qt Widgets program does to show one empty
// window of the main window's size, under the same caption. With "--text" it also shows one
// Japanese caption in the pop face and one edit box in the gothic face: the price of any text.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fumikura"));
    window.setFixedSize(699, 675);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        auto* caption = new QLabel(QStringLiteral("宛先"), &window);
        caption->setFont(QFont(QStringLiteral("Reggae One"), 14));
        caption->setGeometry(0, 40, 49, 25);
        auto* edit = new QLineEdit(&window);
        edit->setFont(QFont(QStringLiteral("IPAPGothic"), 11));
        edit->setGeometry(40, 40, 337, 25);
    }
    window.show();
    return QApplication::exec();
}
