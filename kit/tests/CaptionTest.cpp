// Captions: the lettering, as painted in the fonts the program uses, lies whole inside the
// caption's box and off everything that hides part of it: the controls stacked above it and, for
// a transparent caption, the drawn parts of the pictures beneath. First with small fixtures, then
// for every caption of every window.

#include "Caption.h"

#include "Form2.h"
#include "Form3.h"
#include "Form4.h"
#include "Form6.h"
#include "Look.h"
#include "QtPrinters.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace fumikura;
using fumikura::testing::TestPlatform;

namespace {

// The bounding box of the pixels `widget` paints that differ from `background`, in its own
// coordinates.
QRect paintedInk(QWidget* widget, const QColor& background, int threshold = 40) {
    const QImage image = widget->grab().toImage();
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int difference = std::max({std::abs(c.red() - background.red()),
                                             std::abs(c.green() - background.green()),
                                             std::abs(c.blue() - background.blue())});
            if (difference > threshold)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}
QRect paintedInk(Caption* caption) {
    return paintedInk(caption, caption->palette().color(QPalette::Window));
}

std::string describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3×%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// What hides `area` (in the parent's coordinates) of `caption`: the siblings stacked above it
// whose boxes meet it, and for a transparent caption the pictures beneath it that have drawn into
// it.
QStringList hiders(const Caption* caption, const QRect& area) {
    QStringList names;
    const QObjectList stack = caption->parentWidget()->children();
    const qsizetype own = stack.indexOf(caption);
    for (qsizetype i = 0; i < stack.size(); ++i) {
        const auto* sibling = qobject_cast<const QWidget*>(stack[i]);
        if (!sibling || i == own || sibling->isWindow() || !sibling->geometry().intersects(area))
            continue;
        if (i > own) {
            names.append(sibling->objectName());
            continue;
        }
        const auto* picture = qobject_cast<const QLabel*>(sibling);
        if (!picture || caption->autoFillBackground() || picture->pixmap().isNull())
            continue;
        const QImage image = picture->pixmap().toImage();
        const QRect under = area.translated(-picture->pos()).intersected(image.rect());
        bool drawn = false;
        for (int y = under.top(); y <= under.bottom() && !drawn; ++y)
            for (int x = under.left(); x <= under.right() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        if (drawn)
            names.append(picture->objectName() + QStringLiteral(" (beneath)"));
    }
    return names;
}

// Ink that reaches the box's edge has been cut there; ink under something is hidden.
void expectWholeAndUncovered(Caption* caption, const std::string& name) {
    const QRect ink = paintedInk(caption);
    ASSERT_FALSE(ink.isEmpty()) << name;
    EXPECT_TRUE(caption->rect().adjusted(1, 1, -1, -1).contains(ink))
        << name << ": ink " << describe(ink) << " in its box " << describe(caption->rect());
    const QRect inParent = ink.translated(caption->pos());
    EXPECT_EQ(hiders(caption, inParent), QStringList()) << name << ": ink " << describe(inParent);
}

// A caption in a small window, with whatever lies above or beneath it.
class CaptionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(300, 120);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    Caption* caption(const QRect& box, qreal points = 20.25, bool transparent = false) {
        auto* caption = new Caption(QStringLiteral("3.安否確認"), gothicFont(points), &window_);
        caption->setObjectName(QStringLiteral("caption"));
        caption->setGeometry(box);
        caption->setAutoFillBackground(!transparent);
        caption->show();
        return caption;
    }
    QLineEdit* control(const QRect& box) {
        auto* edit = new QLineEdit(&window_);
        edit->setObjectName(QStringLiteral("control"));
        edit->setGeometry(box);
        edit->show();
        return edit;
    }
    // A transparent picture with a one-pixel line across at `lineY`.
    QLabel* picture(const QRect& box, int lineY) {
        QPixmap pixmap(box.size());
        pixmap.fill(Qt::transparent);
        QPainter(&pixmap).fillRect(0, lineY, box.width(), 1, Qt::black);
        auto* label = new QLabel(&window_);
        label->setObjectName(QStringLiteral("picture"));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setPixmap(pixmap);
        label->setGeometry(box);
        label->show();
        return label;
    }
    static int pixels(const QFont& font) { return QFontInfo(font).pixelSize(); }

    QWidget window_;
};

TEST_F(CaptionFixture, aBoxThatHoldsTheInkKeepsTheDeclaredFontAndNothingBeneathCounts) {
    // A control beneath the caption's lower part is painted over by the caption.
    QLineEdit* beneath = control(QRect(0, 50, 300, 40));
    Caption* c = caption(QRect(10, 30, 200, 33));
    EXPECT_EQ(c->freeArea(), c->rect());
    EXPECT_EQ(pixels(c->lettering()), 27);
    EXPECT_EQ(c->stretch(), 100);
    expectWholeAndUncovered(c, "caption");
    // The ink reaches down over the control beneath, which it would not do were that above.
    EXPECT_GT(c->y() + paintedInk(c).bottom(), beneath->y());
}

TEST_F(CaptionFixture, aControlAboveTheLowerPartMakesTheLetteringSmallerAndKeepsItAbove) {
    Caption* c = caption(QRect(10, 30, 200, 25));
    control(QRect(0, 48, 300, 40));
    EXPECT_EQ(c->freeArea(), QRect(0, 0, 200, 18));
    EXPECT_LT(pixels(c->lettering()), 27);
    expectWholeAndUncovered(c, "caption");
}

TEST_F(CaptionFixture, aControlAboveTheRightPartCondensesTheLetteringLeftOfIt) {
    Caption* c = caption(QRect(10, 30, 200, 33));
    control(QRect(130, 20, 100, 60));
    EXPECT_EQ(c->freeArea(), QRect(0, 0, 120, 33));
    EXPECT_LT(c->stretch(), 100);
    EXPECT_EQ(pixels(c->lettering()), 27);
    expectWholeAndUncovered(c, "caption");
}

TEST_F(CaptionFixture, aTransparentCaptionKeepsItsLetteringOffTheLinesOfAPictureBeneath) {
    // The line runs where the lettering's lower part would be.
    picture(QRect(0, 30, 300, 40), 4);
    Caption* transparent = caption(QRect(10, 20, 200, 25), 12, true);
    EXPECT_EQ(transparent->freeArea(), QRect(0, 0, 200, 14));
    EXPECT_LT(pixels(transparent->lettering()), 16);
    expectWholeAndUncovered(transparent, "transparent");
    // An opaque caption paints the window's colour over the picture: the whole box is its own.
    Caption* opaque = caption(QRect(10, 20, 200, 25), 12);
    EXPECT_EQ(opaque->freeArea(), opaque->rect());
}

TEST_F(CaptionFixture, aBoxLowerThanTheFontGetsSmallerLetteringThatStaysWhole) {
    Caption* c = caption(QRect(10, 30, 200, 17));
    EXPECT_EQ(c->freeArea(), c->rect());
    EXPECT_LT(pixels(c->lettering()), 20);
    EXPECT_EQ(c->font().pointSizeF(), 20.25);
    expectWholeAndUncovered(c, "caption");
}

class CaptionsOfEveryWindow : public ::testing::Test {
protected:
    TestPlatform platform_;
    WindowSet windows_{platform_};
};

// The splash (Form1), the dictionary (Form7) and the preview (Form9) have no captions.
TEST_F(CaptionsOfEveryWindow, everyCaptionsInkIsWholeAndUncovered) {
    const QList<QWidget*> forms = {&windows_.show<Form2>(), &windows_.show<Form3>(),
                                   &windows_.show<Form4>(), &windows_.show<Form6>()};
    for (QWidget* form : forms) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        const QList<Caption*> captions = form->findChildren<Caption*>(Qt::FindDirectChildrenOnly);
        EXPECT_FALSE(captions.isEmpty()) << form->objectName().toStdString();
        for (Caption* caption : captions)
            expectWholeAndUncovered(
                caption, (form->objectName() + u'.' + caption->objectName()).toStdString());
    }
}

// The browse button reaches one pixel past the attachment window's right edge, as laid out: the
// window cuts off the button's right border, never its lettering.
TEST_F(CaptionsOfEveryWindow, theBrowseButtonsLetteringIsWholeInsideTheWindow) {
    Form4& form = windows_.show<Form4>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QPushButton* button = form.Command1;
    const QRect visible = form.rect().intersected(button->geometry()).translated(-button->pos());
    EXPECT_EQ(button->width() - visible.width(), 1);

    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    EXPECT_LE(QFontMetricsF(button->font()).tightBoundingRect(button->text()).width(),
              contents.intersected(visible).width());
    // The black lettering, not the grey frame or the button's shading.
    const QRect ink = paintedInk(button, Qt::white, 150);
    EXPECT_TRUE(contents.intersected(visible).contains(ink)) << describe(ink);
}

} // namespace
