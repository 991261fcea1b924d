// The attachment window: its controls where the layout puts them, its captions and faces, the
// Tab order, the browse with its file dialog, and the close buttons, which leave the chosen file
// with the main window.

#include "Form4.h"

#include "Caption.h"
#include "CommonDialog.h"
#include "Form3.h"
#include "Look.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace fumikura;
using fumikura::testing::TestPlatform;

namespace {

const QString kFilter = QStringLiteral("全てのファイル(*.*)|*.*");

class Form4Test : public ::testing::Test {
protected:
    void SetUp() override {
        windows_.show<Form4>();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form()));
    }
    Form4* form() const { return windows_.find<Form4>(); }
    // Presses the browse button while the file dialog is set to answer `answer`.
    void browse(std::optional<QString> answer) {
        platform_.fileDialogAnswers.append(answer);
        QTest::mouseClick(form()->Command1, Qt::LeftButton);
    }

    TestPlatform platform_;
    WindowSet windows_{platform_};
};

TEST_F(Form4Test, controlsHaveTheirPlacesCaptionsFontsAndFaces) {
    const std::pair<const char*, QRect> layout[] = {
        {"Image1", twips(240, -120, 3000, 1920)},  {"Label1", twips(3360, 1080, 2535, 495)},
        {"Label2", twips(120, 1920, 495, 375)},    {"Text1", twips(480, 1920, 4815, 375)},
        {"Command1", twips(5400, 1920, 735, 375)}, {"Command4", twips(2160, 2520, 1455, 975)},
        {"Label6", twips(3720, 2880, 1935, 375)},  {"Command2", twips(5520, 120, 495, 495)},
        {"Command3", twips(5160, 3600, 975, 855)},
    };
    for (const auto& [name, geometry] : layout) {
        const QWidget* control = form()->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->geometry(), geometry) << name;
    }
    EXPECT_EQ(form()->size(), QSize(408, 300));
    EXPECT_EQ(form()->windowTitle(), QStringLiteral("Fumikura"));
    EXPECT_FALSE(form()->windowIcon().isNull());
    // The client area's top-left corner at 4725, 3435 twips.
    EXPECT_EQ(form()->geometry().topLeft(), QPoint(315, 229));
    EXPECT_EQ(form()->CommonDialog1->objectName(), QStringLiteral("CommonDialog1"));
    EXPECT_TRUE(form()->CommonDialog1->fileName().isEmpty());

    // The banner at its natural size, its top 8 pixels above the client area.
    EXPECT_EQ(form()->Image1->pixmap().toImage(),
              artwork(QStringLiteral("banner-attach")).toImage());
    EXPECT_EQ(form()->Image1->pixmap().size(), QSize(200, 128));
    EXPECT_EQ(form()->Image1->y(), -8);

    struct Expected {
        Caption* label;
        QString text;
        qreal points;
    } const captions[] = {
        {form()->Label1, QStringLiteral("ウィザード"), 20.25},
        {form()->Label2, QStringLiteral("1"), 15.75},
        {form()->Label6, QStringLiteral("で開く。"), 20.25},
    };
    for (const Expected& c : captions) {
        EXPECT_EQ(c.label->text(), c.text);
        EXPECT_EQ(c.label->font().family(), kPopFont);
        EXPECT_DOUBLE_EQ(c.label->font().pointSizeF(), c.points) << c.text.toStdString();
        EXPECT_EQ(c.label->font().weight(), QFont::Normal);
    }
    EXPECT_EQ(form()->Label1->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(form()->Command1->text(), QStringLiteral("参照"));
    EXPECT_EQ(form()->Command1->font().family(), kPopFont);
    EXPECT_DOUBLE_EQ(form()->Command1->font().pointSizeF(), 14.25);
    EXPECT_TRUE(form()->Text1->text().isEmpty());
    EXPECT_EQ(form()->Text1->maxLength(), 32767); // Qt's largest: no limit of its own

    const std::pair<PictureButton*, const char*> faces[] = {
        {form()->Command4, "face-viewer"},
        {form()->Command2, "face-close-small"},
        {form()->Command3, "face-close-large"},
    };
    for (const auto& [button, name] : faces) {
        EXPECT_EQ(button->face().toImage(), artwork(QLatin1String(name)).toImage()) << name;
        EXPECT_TRUE(button->text().isEmpty()) << name;
        EXPECT_FALSE(button->accessibleName().isEmpty()) << name;
    }
}

TEST_F(Form4Test, digitBeforeThePathBoxStaysVisible) {
    // The path box lies over the caption's right part; the digit is drawn in the part left of it.
    const QImage window = form()->grab().toImage();
    const QRect visible(form()->Label2->x(), form()->Label2->y(),
                        form()->Text1->x() - form()->Label2->x(), form()->Label2->height());
    int ink = 0;
    for (int y = visible.top(); y <= visible.bottom(); ++y)
        for (int x = visible.left(); x <= visible.right(); ++x)
            ink += qGray(window.pixel(x, y)) < 96;
    EXPECT_GT(ink, 15);
    EXPECT_EQ(form()->childAt(form()->Text1->x() + 2, form()->Text1->y() + 5), form()->Text1);
}

TEST_F(Form4Test, focusStartsInThePathBoxAndTabVisitsTheControlsInOrder) {
    EXPECT_EQ(QApplication::focusWidget(), form()->Text1);
    for (QWidget* next :
         std::initializer_list<QWidget*>{form()->Command1, form()->Command4, form()->Command2,
                                         form()->Command3, form()->Text1}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), next);
    }
    // Enter and Esc press no button, wherever the focus is.
    for (QWidget* focus : std::initializer_list<QWidget*>{form()->Text1, form()->Command1}) {
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Return);
        QTest::keyClick(focus, Qt::Key_Escape);
    }
    EXPECT_TRUE(platform_.fileDialogs.isEmpty());
    EXPECT_EQ(windows_.find<Form4>(), form());
    EXPECT_TRUE(form()->isVisible());
}

TEST_F(Form4Test, cancelledBrowseOnANewWindowEmptiesThePathBox) {
    form()->Text1->setText(QStringLiteral("/home/taro/手紙.txt"));
    browse(std::nullopt);
    EXPECT_TRUE(form()->Text1->text().isEmpty());
    ASSERT_EQ(platform_.fileDialogs.size(), 1);
    EXPECT_EQ(platform_.fileDialogs[0].parent, form());
    EXPECT_EQ(platform_.fileDialogs[0].filter, kFilter);
    EXPECT_TRUE(platform_.fileDialogs[0].fileName.isEmpty());
    EXPECT_TRUE(platform_.errors.isEmpty());
}

TEST_F(Form4Test, browseGivesThePickAndACancelBringsTheLastPickBack) {
    const QString first = QStringLiteral("/home/taro/写真/運動会.jpg");
    const QString second = QStringLiteral("/home/taro/README");
    browse(first);
    EXPECT_EQ(form()->Text1->text(), first);

    // What the user types is replaced on a cancel by the last file picked.
    form()->Text1->setText(QStringLiteral("/tmp/typed.txt"));
    browse(std::nullopt);
    EXPECT_EQ(form()->Text1->text(), first);

    browse(second);
    browse(std::nullopt);
    EXPECT_EQ(form()->Text1->text(), second);

    // Each dialog started with the last file picked in this window.
    ASSERT_EQ(platform_.fileDialogs.size(), 4);
    const QString starts[] = {QString(), first, first, second};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(platform_.fileDialogs[i].fileName, starts[i]) << i;
        EXPECT_EQ(platform_.fileDialogs[i].filter, kFilter) << i;
    }
    EXPECT_TRUE(platform_.errors.isEmpty());
}

TEST_F(Form4Test, eitherCloseButtonAndTheFrameCloseTheWindowButTheFileStaysChosen) {
    const std::function<void(Form4*)> closers[] = {
        [](Form4* f) { QTest::mouseClick(f->Command2, Qt::LeftButton); },
        [](Form4* f) { QTest::mouseClick(f->Command3, Qt::LeftButton); },
        [](Form4* f) { f->close(); },
    };
    for (const auto& close : closers) {
        Form4& shown = windows_.show<Form4>();
        browse(QStringLiteral("/home/taro/picked.png"));
        shown.Text1->setText(QStringLiteral("/home/taro/typed.png"));
        close(&shown);
        EXPECT_EQ(windows_.find<Form4>(), nullptr);
        // The main window keeps what the box held last.
        EXPECT_EQ(windows_.reach<Form3>().attachmentPath(), QStringLiteral("/home/taro/typed.png"));

        // Reached again, the window is new and starts with that file, in the box and the dialog.
        Form4& fresh = windows_.reach<Form4>();
        EXPECT_FALSE(fresh.isVisible());
        EXPECT_EQ(fresh.Text1->text(), QStringLiteral("/home/taro/typed.png"));
        windows_.show<Form4>();
        browse(std::nullopt);
        EXPECT_EQ(fresh.Text1->text(), QStringLiteral("/home/taro/typed.png"));
        EXPECT_EQ(platform_.fileDialogs.last().fileName, QStringLiteral("/home/taro/typed.png"));
        EXPECT_EQ(fresh.geometry().topLeft(), QPoint(315, 229));
    }
    EXPECT_TRUE(platform_.errors.isEmpty());
}

TEST_F(Form4Test, failingDialogGoesToTheDefaultHandlingAndLeavesThePathBox) {
    // The fake dialog fails when it has no answer, as a dialog that cannot open would.
    form()->Text1->setText(QStringLiteral("/home/taro/typed.png"));
    QTest::mouseClick(form()->Command1, Qt::LeftButton);
    EXPECT_EQ(platform_.errors.size(), 1);
    EXPECT_EQ(form()->Text1->text(), QStringLiteral("/home/taro/typed.png"));
}

} // namespace
