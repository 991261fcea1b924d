// The main compose window: its controls where the layout puts them, its captions and faces, the
// Tab order, the load handler, and the buttons that end the program or show other windows.

#include "Form3.h"

#include "Caption.h"
#include "EventLoop.h"
#include "Form1.h"
#include "Form6.h"
#include "Look.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "RichTextBox.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace fumikura;
using fumikura::testing::runEventLoop;
using fumikura::testing::TestPlatform;

namespace {

// Each test gets its own TestPlatform and WindowSet, with the main window shown and active before
// the test body runs.
class Form3Test : public ::testing::Test {
protected:
    // The focus and Tab tests need a window the platform has made active; ASSERT_TRUE ends the
    // test at once if activation never comes.
    void SetUp() override {
        windows_.show<Form3>();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form()));
    }
    // The window is looked up in the set on every call, so a test always sees the instance the
    // WindowSet holds at that moment.
    Form3* form() { return windows_.find<Form3>(); }

    TestPlatform platform_;
    // windows_ is declared after platform_, so it is built from an already constructed platform
    // and destroyed before it.
    WindowSet windows_{platform_};
};

TEST_F(Form3Test, everyControlHasItsGeometry) {
    // Each entry pairs the object name that findChild looks up with the expected rectangle, as
    // twips() builds it from four values.
    const std::pair<const char*, QRect> layout[] = {
        {"Command3", twips(9960, 0, 495, 495)},
        {"Label1", twips(0, 600, 735, 375)},
        {"Text1", twips(600, 600, 5055, 375)},
        {"Command6", twips(5760, 840, 1215, 735)},
        {"Image3", twips(7200, 1080, 2910, 2700)},
        {"Label5", twips(0, 1200, 615, 375)},
        {"Text5", twips(600, 1200, 5055, 375)},
        {"Command5", twips(1680, 1800, 1455, 975)},
        {"Command1", twips(240, 1920, 1335, 735)},
        {"Command8", twips(3240, 1920, 1215, 735)},
        {"Command4", twips(4560, 1920, 1335, 735)},
        {"Command9", twips(6120, 1920, 855, 735)},
        {"RichTextBox1", twips(120, 2880, 6855, 3015)},
        {"Image2", twips(7200, 3480, 3120, 6195)},
        {"Command2", twips(5160, 6000, 1335, 735)},
        {"Label6", twips(1440, 6480, 3255, 375)},
        {"Image1", twips(-120, 6600, 7005, 1095)},
        {"Text4", twips(120, 6840, 6615, 615)},
        {"Label7", twips(1800, 7800, 1815, 375)},
        {"Text2", twips(3960, 7800, 1695, 375)},
        {"Command7", twips(5640, 7680, 975, 615)},
        {"Label2", twips(6960, 7920, 2895, 375)},
        {"RichTextBox2", twips(0, 8280, 10455, 1455)},
        // The attachment row, in the strip above the recipient's.
        {"Label4", twips(0, 120, 735, 375)},
        {"Label3", twips(600, 120, 4680, 375)},
        {"Command10", twips(5280, 120, 375, 375)},
    };
    for (const auto& [name, geometry] : layout) {
        const QWidget* control = form()->findChild<QWidget*>(QLatin1String(name));
        // ASSERT_NE stops at the first missing control, because the geometry check below would
        // dereference the null pointer.
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->geometry(), geometry) << name;
    }
    // The row covers none of the other controls (its caption lies under its name box, as 宛先
    // lies under the recipient box).
    for (const char* added : {"Label4", "Label3", "Command10"}) {
        const QRect row = form()->findChild<QWidget*>(QLatin1String(added))->geometry();
        for (const auto& [name, geometry] : layout) {
            // Names are compared as QByteArray, since == on two const char* would compare
            // addresses. The row's own controls are skipped because they touch each other: Label4
            // spans 0 to 735 twips across and Label3 starts at 600, so they overlap by 135.
            if (QByteArray(name) == "Label4" || QByteArray(name) == "Label3" ||
                QByteArray(name) == "Command10")
                continue;
            EXPECT_FALSE(row.intersects(geometry)) << added << " covers " << name;
        }
    }
    // The client size is checked in pixels, so it stays consistent with the twips-built rectangles
    // above.
    EXPECT_EQ(form()->size(), QSize(699, 675));
    EXPECT_EQ(form()->windowTitle(), QStringLiteral("Fumikura"));
    // This checks only that some icon is set, not which one.
    EXPECT_FALSE(form()->windowIcon().isNull());
}

TEST_F(Form3Test, captionsHaveTheirTextsAndFonts) {
    struct Expected {
        Caption* label;
        QString text;
        qreal points;
    } const captions[] = {
        {form()->Label1, QStringLiteral("宛先"), 14.25},
        {form()->Label5, QStringLiteral("件名"), 14.25},
        {form()->Label6, QStringLiteral("現在、選択されている行の文"), 12},
        {form()->Label7, QStringLiteral("ひらがな"), 20.25},
        {form()->Label2, QStringLiteral("※選択範囲は最大2行半です。"), 11.25},
    };
    // Every caption must have its text, the pop family, its point size and normal weight; only the
    // size check names the failing caption.
    for (const Expected& c : captions) {
        EXPECT_EQ(c.label->text(), c.text);
        EXPECT_EQ(c.label->font().family(), kPopFont);
        // EXPECT_DOUBLE_EQ is used because sizes such as 14.25 and 20.25 are fractional.
        EXPECT_DOUBLE_EQ(c.label->font().pointSizeF(), c.points) << c.text.toStdString();
        EXPECT_EQ(c.label->font().weight(), QFont::Normal);
    }
    // Only Label2, the note, is checked for red lettering.
    EXPECT_EQ(form()->Label2->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // The pop face is really there: the substitution resolves to an installed font.
    EXPECT_EQ(QFontInfo(form()->Label1->font()).family(), QStringLiteral("Reggae One"));
}

TEST_F(Form3Test, captionLetteringStaysWholeInsideItsBox) {
    for (Caption* caption : form()->findChildren<Caption*>()) {
        // grab() renders the caption at its own widget size, so the image edges are the edges of
        // the box.
        const QImage image = caption->grab().toImage();
        const QColor background = caption->palette().color(QPalette::Window);
        // A pixel counts as ink when its red, green and blue differ from the window colour by more
        // than 200 in sum. Black on white differs by 765 and counts; a light grey of 200,200,200
        // on white differs by 165 and does not, so faint antialiasing at the edges is ignored.
        auto isInk = [&](int x, int y) {
            const QColor c = image.pixelColor(x, y);
            return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                       std::abs(c.blue() - background.blue()) >
                   200;
        };
        // The count must exceed 20, so a caption that draws nothing fails here instead of passing
        // the border checks trivially.
        int inkPixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inkPixels += isInk(x, y);
        EXPECT_GT(inkPixels, 20) << caption->objectName().toStdString();
        // Even "ひらがな" at 20.25 points, taller than its 25-pixel box, is drawn small enough.
        for (int x = 0; x < image.width(); ++x) {
            EXPECT_FALSE(isInk(x, 0)) << caption->objectName().toStdString() << " top";
            EXPECT_FALSE(isInk(x, image.height() - 1))
                << caption->objectName().toStdString() << " bottom";
        }
        for (int y = 0; y < image.height(); ++y)
            EXPECT_FALSE(isInk(image.width() - 1, y))
                << caption->objectName().toStdString() << " right";
    }
    // The red note runs wider than its box in the stand-in font, and is condensed to fit.
    EXPECT_LT(form()->Label2->stretch(), 100);
}

TEST_F(Form3Test, editBoxesStartEmptyAndButtonsBearTheirFaces) {
    for (QLineEdit* edit : {form()->Text1, form()->Text5, form()->Text4, form()->Text2})
        EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(form()->RichTextBox1->text().isEmpty());
    EXPECT_TRUE(form()->RichTextBox2->text().isEmpty());

    // Each button is paired with the artwork name that its face must reproduce.
    const std::pair<PictureButton*, const char*> faces[] = {
        {form()->Command3, "face-close-small"}, {form()->Command6, "face-settings"},
        {form()->Command5, "face-wizard"},      {form()->Command1, "face-send"},
        {form()->Command8, "face-meaning"},     {form()->Command4, "face-attach"},
        {form()->Command9, "face-close-large"}, {form()->Command2, "face-kana"},
        {form()->Command7, "face-dictionary"},
    };
    for (const auto& [button, name] : faces) {
        // The comparison is made on QImage, so it matches pixels rather than pixmap identity.
        EXPECT_EQ(button->face().toImage(), artwork(QLatin1String(name)).toImage()) << name;
        EXPECT_TRUE(button->text().isEmpty()) << name;
        // A face is only a picture, so each button must still carry a non-empty accessible name.
        EXPECT_FALSE(button->accessibleName().isEmpty()) << name;
    }
}

TEST_F(Form3Test, focusStartsInTheRecipientAndTabFollowsTheTabIndexes) {
    EXPECT_EQ(QApplication::focusWidget(), form()->Text1);
    // The focus after each Tab, starting from Text1. The list ends on Text1 again, so the 15
    // widgets form a closed cycle with no caption or image in it.
    const QWidget* expected[] = {
        form()->Command1, form()->Text5,    form()->RichTextBox1, form()->RichTextBox2,
        form()->Text4,    form()->Command2, form()->Command4,     form()->Command5,
        form()->Text2,    form()->Command6, form()->Command7,     form()->Command8,
        form()->Command3, form()->Command9, form()->Text1,
    };
    for (const QWidget* next : expected) {
        // Tab goes to whichever widget holds focus now. ASSERT stops at the first wrong step,
        // since every later step would start from the wrong widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), next)
            << "focus on " << QApplication::focusWidget()->objectName().toStdString();
    }
}

TEST_F(Form3Test, everyBoxAndEditorTakesTextFromTheInputMethod) {
    const QList<QWidget*> boxes = {form()->Text1, form()->Text5, form()->RichTextBox1,
                                   form()->Text4, form()->Text2, form()->RichTextBox2};
    for (QWidget* box : boxes) {
        box->setFocus();
        EXPECT_TRUE(box->testAttribute(Qt::WA_InputMethodEnabled))
            << box->objectName().toStdString();
        // A composition in progress, then the committed conversion.
        QInputMethodEvent composing(QStringLiteral("かんじ"), {});
        QApplication::sendEvent(box, &composing);
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("漢字"));
        QApplication::sendEvent(box, &committed);
        // A box with a valid plainText property is read through it; any other box is read through
        // its text property.
        const QString text = box->property("plainText").isValid()
                                 ? box->property("plainText").toString()
                                 : box->property("text").toString();
        EXPECT_EQ(text, QStringLiteral("漢字")) << box->objectName().toStdString();
    }
}

TEST_F(Form3Test, loadHandlerSetsTheReadingFontSize) {
    EXPECT_DOUBLE_EQ(form()->RichTextBox2->font().pointSizeF(), 15.0);
}

TEST_F(Form3Test, settingsButtonShowsTheSettingsWindowAndAfterACloseAFreshOne) {
    // The label text set here marks this instance, so the test can tell whether the click showed
    // it or a new window.
    Form6& hidden = windows_.reach<Form6>();
    hidden.Label3->setText(QStringLiteral("smtp.example.jp"));
    QTest::mouseClick(form()->Command6, Qt::LeftButton);
    Form6* shown = windows_.find<Form6>();
    // Pointer equality proves that the first click showed the instance already reached, not
    // another one.
    ASSERT_EQ(shown, &hidden);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->Label3->text(), QStringLiteral("smtp.example.jp"));

    // After the close, the next click must give a visible window whose fields are empty, not the
    // marked one.
    shown->close();
    QTest::mouseClick(form()->Command6, Qt::LeftButton);
    Form6* fresh = windows_.find<Form6>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_TRUE(fresh->Label3->text().isEmpty());
    EXPECT_TRUE(fresh->Text1->text().isEmpty());
}

TEST_F(Form3Test, eitherEndButtonEndsTheProgramAtOnceWhateverIsOpen) {
    // The test runs once for each end button, with a fresh platform and window set each time, so
    // the first run's ended state cannot affect the second.
    for (PictureButton* Form3::*button : {&Form3::Command3, &Form3::Command9}) {
        TestPlatform platform;
        WindowSet windows(platform);
        windows.start();
        // The settings window is open and the recipient holds unsent text; neither may hold back
        // the end.
        windows.show<Form6>();
        Form3* main = windows.find<Form3>();
        main->Text1->setText(QStringLiteral("unsent@example.jp"));
        // The click happens inside runEventLoop, and the code it returns is the program's exit
        // code, which must be 0.
        const int code = runEventLoop([&] { QTest::mouseClick(main->*button, Qt::LeftButton); });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(windows.ended());
        EXPECT_TRUE(platform.errors.isEmpty());
    }
}

TEST_F(Form3Test, closingTheMainWindowThroughItsFrameEndsTheProgram) {
    // A close through the frame must end the whole program, not just hide the main window.
    const int code = runEventLoop([&] { form()->close(); });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(windows_.ended());
}

} // namespace
