// The windows on a screen of 2560 × 1440 pixels scaled to 200 %, as on a HiDPI desktop: every
// picture is the one drawn with twice the pixels and is painted one to one, and a window taller
// than the screen's free area (the letter wizard, 1348 × 1482 pixels) is scrolled, with every
// control within reach, while a window that fits stays as laid out.

#include "Form2.h"
#include "Form3.h"
#include "Form4.h"
#include "Look.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace fumikura;
using fumikura::testing::TestPlatform;

namespace {

// Read by the test programs' main() before the application is made.
const bool screenIsSet = [] {
    qputenv("FUMIKURA_TEST_SCREEN", "2560x1440");
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

class HiDpi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screenIsSet);
        ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
    }
    void TearDown() override { EXPECT_EQ(platform_.errors, QStringList()); }

    template <class Form> Form* open() {
        Form& form = windows_.show<Form>();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        return &form;
    }

    TestPlatform platform_;
    WindowSet windows_{platform_};
};

// Every face, as the button paints it, is the 2x picture pixel for pixel.
TEST_F(HiDpi, buttonFacesArePaintedWithTwiceThePixels) {
    const QList<QWidget*> forms = {open<Form3>(), open<Form2>(), open<Form4>()};
    int faces = 0;
    for (QWidget* form : forms) {
        for (PictureButton* button : form->findChildren<PictureButton*>()) {
            const QPixmap& face = button->face();
            EXPECT_EQ(face.devicePixelRatio(), 2.0) << button->objectName().toStdString();
            const QImage painted = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(painted.size(), button->size() * 2) << button->objectName().toStdString();
            // The face, centred, inside the bevel and clear of the focus frame.
            const QSize faceSize = face.deviceIndependentSize().toSize();
            const QPoint origin((button->width() - faceSize.width()) / 2,
                                (button->height() - faceSize.height()) / 2);
            const QRect inside =
                QRect(origin, faceSize).intersected(button->rect().adjusted(6, 6, -6, -6));
            ASSERT_FALSE(inside.isEmpty()) << button->objectName().toStdString();
            const QImage picture = face.toImage().convertToFormat(QImage::Format_RGB32);
            const QRect device(inside.topLeft() * 2, inside.size() * 2);
            EXPECT_EQ(painted.copy(device), picture.copy(device.translated(-origin * 2)))
                << button->objectName().toStdString();
            ++faces;
        }
    }
    EXPECT_GE(faces, 12);
}

TEST_F(HiDpi, picturesAndIconAreTheTwiceSizedOnes) {
    Form3* main = open<Form3>();
    Form2* wizard = open<Form2>();
    Form4* attach = open<Form4>();
    for (const auto& [form, name, size] :
         {std::tuple<QWidget*, const char*, QSize>{main, "Image1", {467, 73}},
          {main, "Image2", {208, 413}},
          {main, "Image3", {194, 180}},
          {wizard, "Image1", {250, 168}},
          {attach, "Image1", {200, 128}}}) {
        const auto* label = form->findChild<QLabel*>(QLatin1String(name));
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(label->pixmap().devicePixelRatio(), 2.0) << name;
        EXPECT_EQ(label->pixmap().size(), size * 2) << name;
    }
    const QImage icon = main->windowIcon().pixmap(QSize(31, 31), 2.0).toImage();
    EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              artwork(QStringLiteral("icon"), 2)
                  .toImage()
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The wizard is 741 pixels tall at 100 %; the screen has 720 (1440 at 200 %). It fits the free
// area with a scroll bar that reaches its lowest control, and the focus brings a control into view.
TEST_F(HiDpi, aWindowTallerThanTheScreenScrollsToEveryControl) {
    Form2* wizard = open<Form2>();
    const QRect available = wizard->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(wizard->frameGeometry()));
    auto* bar = wizard->findChild<QScrollBar*>(QStringLiteral("VScroll"));
    ASSERT_TRUE(bar);
    EXPECT_FALSE(wizard->findChild<QScrollBar*>(QStringLiteral("HScroll")));
    EXPECT_EQ(bar->maximum(), 741 - bar->height());
    EXPECT_EQ(bar->geometry(), QRect(674, 0, wizard->width() - 674, wizard->height()));

    // At the top, the controls are where the layout puts them.
    EXPECT_EQ(wizard->Image1->geometry(), twips(240, 240, 3750, 2520));
    EXPECT_EQ(wizard->Text4->geometry(), twips(3000, 9960, 3495, 495));

    // The focus scrolls the control that takes it into view: the stamp field Text2, lowest of all
    // (it reaches below the laid-out client area), scrolls the window to its end, and the address
    // box Text5 at the top brings it back until the box shows whole.
    wizard->Text2->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(bar->value(), bar->maximum());
    wizard->Text5->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(wizard->Text5->geometry().top(), 0);
    EXPECT_EQ(bar->value(), twips(120));

    // At the bottom, every control lies at its place moved up by the whole scroll range: the 決定
    // button is in full view.
    bar->setValue(bar->maximum());
    EXPECT_EQ(wizard->Image1->geometry(),
              twips(240, 240, 3750, 2520).translated(0, -bar->maximum()));
    EXPECT_EQ(wizard->Command1->geometry(),
              twips(8880, 9360, 1455, 975).translated(0, -bar->maximum()));
    EXPECT_LT(wizard->Command1->geometry().bottom(), bar->height());

    // Back at the top, the controls are where they started.
    bar->setValue(0);
    EXPECT_EQ(wizard->Text4->geometry(), twips(3000, 9960, 3495, 495));
}

TEST_F(HiDpi, aWindowThatFitsStaysAsLaidOut) {
    Form4* attach = open<Form4>();
    EXPECT_EQ(attach->size(), QSize(twips(6120), twips(4500)));
    EXPECT_EQ(attach->geometry().topLeft(), QPoint(twips(4725), twips(3435)));
    EXPECT_FALSE(attach->findChild<QScrollBar*>());
}

} // namespace
