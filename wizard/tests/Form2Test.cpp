// The letter wizard window: its controls where the layout puts them, the phrase lists, the date and
// time boxes, the close buttons, and the road of a letter from the wizard to the main window.

#include "Form2.h"

#include "Caption.h"
#include "Form3.h"
#include "LetterLines.h"
#include "Look.h"
#include "PhraseList.h"
#include "PhraseTables.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "RichTextBox.h"
#include "Stamps.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace fumikura;
using fumikura::testing::emptyLetterLines;
using fumikura::testing::is;
using fumikura::testing::TestPlatform;

namespace {

// Each test gets its own platform and window set; platform_ is declared first, so the window set
// is built on an existing platform and destroyed before it.
class Form2Test : public ::testing::Test {
protected:
    // A test fails unless the platform's errors list is still empty once its body has run.
    void TearDown() override { EXPECT_EQ(platform_.errors, QStringList()); }

    // Waiting for activation lets focus checks and simulated clicks see a live, focused window.
    Form2* open() {
        Form2& form = windows_.show<Form2>();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        return &form;
    }
    // Null while no main window exists; the test that composes before one is shown relies on that.
    Form3* mainWindow() { return windows_.find<Form3>(); }

    // Picks the item in `row` with a click, as the user would.
    static void pick(PhraseList* list, int row) {
        QListWidgetItem* item = list->item(row);
        // Scrolling first puts the row inside the viewport, otherwise a row outside the visible
        // part would give a rectangle the click cannot reach.
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }
    // Clicks the box's tick mark.
    static void click(QCheckBox* box) {
        QStyleOptionButton option;
        option.initFrom(box);
        // The indicator's rectangle comes from the current style, so the click lands on the tick
        // mark whatever style draws it.
        const QRect mark = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, mark.center());
    }
    // Types `text` into `widget` as the input method commits Japanese text.
    static void type(QWidget* widget, const QString& text) {
        widget->setFocus();
        // A commit-only input method event hands the text over as finished input, the way composed
        // Japanese text arrives.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(widget, &commit);
    }

    // Everything as the window first opens.
    static void expectFresh(Form2* form) {
        // findChildren covers every PhraseList on the form, not only the seven members.
        for (PhraseList* list : form->findChildren<PhraseList*>()) {
            EXPECT_TRUE(list->selectedItems().isEmpty()) << list->objectName().toStdString();
            EXPECT_EQ(list->currentText(), QString()) << list->objectName().toStdString();
        }
        // The hidden stamp fields must be empty too, or a stamp from an earlier wizard would go
        // into the next letter.
        for (QLineEdit* edit :
             {form->Text1, form->Text2, form->Text3, form->Text4, form->Text5, form->Text6})
            EXPECT_EQ(edit->text(), QString()) << edit->objectName().toStdString();
        EXPECT_EQ(form->RichTextBox1->text(), QString());
        EXPECT_FALSE(form->Check1->isChecked());
        EXPECT_FALSE(form->Check2->isChecked());
        // 「敬称」 is the empty box's prompt, not its text.
        EXPECT_EQ(form->Combo1->currentText(), QString());
        EXPECT_EQ(form->Combo1->lineEdit()->placeholderText(), QStringLiteral("敬称"));
        // Index -1 means no item is chosen, so currentText is empty and composeLetter writes no
        // space before へ.
        EXPECT_EQ(form->Combo1->currentIndex(), -1);
    }

    TestPlatform platform_;
    WindowSet windows_{platform_};
};

// The expected rectangles repeat the constructor's twips values, so a layout change must be made
// in both places.
TEST_F(Form2Test, everyControlHasItsGeometryAndLiesAboveTheCaptionsItOverlaps) {
    Form2* form = open();
    const std::pair<const char*, QRect> layout[] = {
        {"Image1", twips(240, 240, 3750, 2520)},         {"Label11", twips(4560, 120, 735, 255)},
        {"Text5", twips(5160, 120, 4335, 375)},          {"Label12", twips(4560, 600, 615, 375)},
        {"Text6", twips(5160, 600, 4335, 375)},          {"Label1", twips(3960, 1200, 1215, 375)},
        {"List1", twips(5160, 1200, 4095, 1680)},        {"Label3", twips(240, 2760, 1215, 495)},
        {"List3", twips(240, 3240, 4815, 2400)},         {"Label4", twips(5280, 3000, 2175, 375)},
        {"List4", twips(5160, 3360, 4095, 780)},         {"Label5", twips(5280, 4200, 2655, 495)},
        {"List5", twips(5160, 4680, 4095, 960)},         {"Label6", twips(240, 5640, 2535, 495)},
        {"List6", twips(240, 6120, 2535, 780)},          {"Label7", twips(3120, 5760, 2415, 375)},
        {"RichTextBox1", twips(2880, 6120, 6015, 2295)}, {"Label8", twips(240, 6960, 2415, 375)},
        {"List7", twips(240, 7320, 2535, 1140)},         {"Label2", twips(480, 8520, 1815, 615)},
        {"List2", twips(240, 8880, 2535, 1680)},         {"Label9", twips(3000, 8520, 4335, 375)},
        {"Text3", twips(3120, 9000, 3495, 495)},         {"Combo1", twips(6600, 9240, 1095, 300)},
        {"Label10", twips(3000, 9600, 4215, 375)},       {"Text4", twips(3000, 9960, 3495, 495)},
        {"Check1", twips(7800, 8400, 2655, 495)},        {"Check2", twips(7800, 8880, 2535, 405)},
        {"Text1", twips(9240, 9600, 735, 270)},          {"Text2", twips(9360, 11040, 735, 270)},
        {"Command3", twips(7920, 9360, 855, 735)},       {"Command1", twips(8880, 9360, 1455, 975)},
        {"Command2", twips(9600, 0, 495, 495)},
    };
    // Controls are looked up by object name, so each must keep the name the constructor gives it.
    for (const auto& [name, geometry] : layout) {
        const QWidget* control = form->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->geometry(), geometry) << name;
        EXPECT_EQ(control->parentWidget(), form) << name;
    }
    // These are the window's twips divided by 15: 10110 by 11115 give 674 by 741 pixels, and 5175,
    // 345 give 345, 23.
    EXPECT_EQ(form->size(), QSize(674, 741));
    EXPECT_EQ(form->geometry().topLeft(), QPoint(345, 23));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Fumikura"));
    EXPECT_FALSE(form->windowIcon().isNull());

    // Later siblings lie above earlier ones: the banner beneath the captions, the captions
    // beneath every control that takes input, wherever their boxes overlap.
    const QObjectList stack = form->children();
    QList<QWidget*> below = {form->Image1};
    for (Caption* caption : form->findChildren<Caption*>(Qt::FindDirectChildrenOnly))
        below.append(caption);
    // Counting overlaps keeps the stacking check from passing when no boxes overlap at all.
    int overlaps = 0;
    for (QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (below.contains(control))
            continue;
        for (QWidget* lower : below) {
            if (!control->geometry().intersects(lower->geometry()))
                continue;
            ++overlaps;
            EXPECT_GT(stack.indexOf(control), stack.indexOf(lower))
                << control->objectName().toStdString() << " over "
                << lower->objectName().toStdString();
        }
    }
    EXPECT_GT(overlaps, 0);
    // Every caption must lie above the banner, even one whose box does not touch it.
    const int banner = stack.indexOf(form->Image1);
    for (Caption* caption : form->findChildren<Caption*>(Qt::FindDirectChildrenOnly))
        EXPECT_GT(stack.indexOf(caption), banner) << caption->objectName().toStdString();

    // The stamp fields are out of sight: the compose button hides the date field, and of the time
    // field only its top 5 pixels reach into the client area.
    EXPECT_TRUE(form->Command1->geometry().contains(form->Text1->geometry()));
    EXPECT_EQ(form->childAt(form->Text1->geometry().center()), form->Command1);
    // Text2's top at 11040 twips is 736 pixels, against a client height of 741, which leaves 5
    // pixels in view.
    EXPECT_EQ(form->rect().intersected(form->Text2->geometry()).height(), 5);
}

TEST_F(Form2Test, captionsAndNamedFontsAreGothicBold) {
    Form2* form = open();
    struct Expected {
        QWidget* control;
        QString text;
        qreal points;
    } const named[] = {
        {form->Label11, QStringLiteral("宛先"), 14.25},
        {form->Label12, QStringLiteral("件名"), 14.25},
        {form->Label1, QStringLiteral("1.頭語"), 20.25},
        {form->Label3, QStringLiteral("2.時候"), 20.25},
        {form->Label4, QStringLiteral("3.安否確認"), 20.25},
        {form->Label5, QStringLiteral("4.自分の安否"), 20.25},
        {form->Label6, QStringLiteral("6.起こし語句"), 20.25},
        {form->Label7, QStringLiteral("7.主文(本文)"), 20.25},
        {form->Label8, QStringLiteral("8.末文"), 20.25},
        {form->Label2, QStringLiteral("9.結語"), 20.25},
        {form->Label9, QStringLiteral("10.宛名（ハンドルネーム）"), 15.75},
        {form->Label10, QStringLiteral("11.差出人（ハンドルネーム）"), 14.25},
        {form->Text3, QString(), 14.25},
        {form->Text4, QString(), 14.25},
        {form->Check1, QStringLiteral("日付をつける。"), 14.25},
        {form->Check2, QStringLiteral("時刻をつける。"), 14.25},
    };
    for (const Expected& e : named) {
        const std::string name = e.control->objectName().toStdString();
        // The text property serves captions, line edits and check boxes alike; the two edits are
        // expected empty.
        EXPECT_EQ(e.control->property("text").toString(), e.text) << name;
        EXPECT_EQ(e.control->font().family(), kGothicFont) << name;
        EXPECT_DOUBLE_EQ(e.control->font().pointSizeF(), e.points) << name;
        // The window's own font is set to normal weight, so bold here has to come from each
        // control's own font.
        EXPECT_EQ(e.control->font().weight(), QFont::Bold) << name;
    }
    // One caption per Label member, so adding a caption means changing this count.
    EXPECT_EQ(form->findChildren<Caption*>().size(), 12);
    // QFontInfo reports the family actually resolved, so this fails on a machine without that font
    // instead of passing on a substitute.
    EXPECT_EQ(QFontInfo(form->Label1->font()).family(), QStringLiteral("IPAPGothic"));
}

TEST_F(Form2Test, bannerAndButtonsShowTheirPictures) {
    Form2* form = open();
    EXPECT_EQ(form->Image1->pixmap().toImage(), artwork(QStringLiteral("banner-wizard")).toImage());
    // 250 by 168 pixels is the 3750 by 2520 twips box at 15 twips per pixel, so the artwork
    // exactly fills its label.
    EXPECT_EQ(form->Image1->pixmap().size(), QSize(250, 168));
    const std::pair<PictureButton*, const char*> faces[] = {
        {form->Command1, "face-confirm"},
        {form->Command2, "face-close-small"},
        {form->Command3, "face-close-large"},
    };
    for (const auto& [button, name] : faces) {
        EXPECT_EQ(button->face().toImage(), artwork(QLatin1String(name)).toImage()) << name;
        // The buttons show no text of their own; their captions are expected to reach the user
        // only as accessible names.
        EXPECT_TRUE(button->text().isEmpty()) << name;
        EXPECT_FALSE(button->accessibleName().isEmpty()) << name;
    }
}

TEST_F(Form2Test, opensWithTheTablesListedAndNothingPickedTypedOrTicked) {
    Form2* form = open();
    const std::pair<PhraseList*, PhraseTable> lists[] = {
        {form->List1, PhraseTable::OpeningWords}, {form->List3, PhraseTable::SeasonalGreetings},
        {form->List4, PhraseTable::Inquiries},    {form->List5, PhraseTable::WritersNews},
        {form->List6, PhraseTable::Transitions},  {form->List7, PhraseTable::ClosingSentences},
        {form->List2, PhraseTable::ClosingWords},
    };
    for (const auto& [list, table] : lists) {
        QStringList items;
        for (int row = 0; row < list->count(); ++row)
            items << list->item(row)->text();
        // The items are compared with phrases() rather than literals, so a table may change
        // without touching this test, as long as the list keeps its order.
        EXPECT_EQ(items, phrases(table)) << list->objectName().toStdString();
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    }
    QStringList honorifics;
    for (int row = 0; row < form->Combo1->count(); ++row)
        honorifics << form->Combo1->itemText(row);
    EXPECT_EQ(honorifics, phrases(PhraseTable::Honorifics));
    EXPECT_TRUE(form->Combo1->isEditable());
    expectFresh(form);
    // The focus starts in the opening words, and resting there picks nothing.
    EXPECT_EQ(QApplication::focusWidget(), form->List1);
    EXPECT_EQ(form->List1->currentText(), QString());
}

TEST_F(Form2Test, tabFollowsTheTabIndexes) {
    Form2* form = open();
    // Starting in List1, each Tab moves one step along the constructor's tab order, and the last
    // step wraps back to List1.
    const QWidget* expected[] = {
        form->List2,  form->List3,        form->Command1, form->List4,    form->List5,
        form->List6,  form->RichTextBox1, form->List7,    form->Check1,   form->Text1,
        form->Check2, form->Text2,        form->Text3,    form->Combo1,   form->Text4,
        form->Text5,  form->Text6,        form->Command2, form->Command3, form->List1,
    };
    for (const QWidget* next : expected) {
        // The key goes to whichever widget has focus; RichTextBox1 passes Tab on only because
        // tabChangesFocus is set.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), next)
            << "focus on " << QApplication::focusWidget()->objectName().toStdString();
    }
}

TEST_F(Form2Test, aPickedPhraseCanBeChangedButNotTakenBack) {
    Form2* form = open();
    pick(form->List3, 10);
    EXPECT_EQ(form->List3->currentText(), QStringLiteral("追々寒さに向かいますが。"));
    // Picking another row replaces the pick, since single selection keeps just one.
    pick(form->List3, 12);
    EXPECT_EQ(form->List3->currentText(), QStringLiteral("元気？"));

    // Ctrl+click and Ctrl+Space would unselect the item in a plain Qt list.
    const QListWidgetItem* item = form->List3->item(12);
    QTest::mouseClick(form->List3->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      form->List3->visualItemRect(item).center());
    EXPECT_EQ(form->List3->currentText(), QStringLiteral("元気？"));
    form->List3->setFocus();
    QTest::keyClick(form->List3, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(form->List3->currentText(), QStringLiteral("元気？"));

    // The keyboard picks as well.
    form->List6->setFocus();
    // A key that moves the current row also picks it, so currentText is no longer empty.
    QTest::keyClick(form->List6, Qt::Key_Down);
    EXPECT_FALSE(form->List6->currentText().isEmpty());
}

TEST_F(Form2Test, theHonorificIsPickedOrTypedAndGoesIntoTheLetterAsItStands) {
    Form2* form = open();
    form->Combo1->setFocus();
    // Down on the editable combo with nothing chosen selects its first item.
    QTest::keyClick(form->Combo1, Qt::Key_Down);
    EXPECT_EQ(form->Combo1->currentText(), QStringLiteral("様"));

    form->Combo1->lineEdit()->selectAll();
    // The committed text replaces the selected 様 in the line edit.
    type(form->Combo1, QStringLiteral("殿"));
    // With the NoInsert policy, Return leaves 殿 as typed text and adds no sixth item.
    QTest::keyClick(form->Combo1, Qt::Key_Return);
    EXPECT_EQ(form->Combo1->currentText(), QStringLiteral("殿"));
    EXPECT_EQ(form->Combo1->count(), 5);
    type(form->Text3, QStringLiteral("山田"));
    // The letter's last line follows a line break: addressee, ideographic space, honorific, then
    // へ.
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    EXPECT_TRUE(mainWindow()->RichTextBox1->text().endsWith(QStringLiteral("\n山田") + is() +
                                                            QStringLiteral("殿へ")));

    // A typed prefix of an item stays as typed: nothing completes it.
    form->Combo1->lineEdit()->selectAll();
    // ち begins one of the items, ちゃん, but with the completer removed it is not expanded.
    type(form->Combo1, QStringLiteral("ち"));
    EXPECT_EQ(form->Combo1->currentText(), QStringLiteral("ち"));
}

TEST_F(Form2Test, eitherCloseButtonOrTheFrameDiscardsEverything) {
    // Each way of closing is tried on a filled-in wizard, then a new wizard is opened and checked
    // against the first-opening state.
    const std::pair<const char*, std::function<void(Form2*)>> closes[] = {
        {"Command2", [](Form2* f) { QTest::mouseClick(f->Command2, Qt::LeftButton); }},
        {"Command3", [](Form2* f) { QTest::mouseClick(f->Command3, Qt::LeftButton); }},
        {"frame", [](Form2* f) { f->close(); }},
    };
    windows_.show<Form3>();
    // The main window's body is set beforehand, so any write from a closing wizard would show.
    mainWindow()->RichTextBox1->replaceText(QStringLiteral("書きかけの本文"));
    for (const auto& [how, close] : closes) {
        SCOPED_TRACE(how);
        Form2* form = open();
        pick(form->List1, 2);
        pick(form->List2, 6);
        type(form->RichTextBox1, QStringLiteral("本文"));
        type(form->Text5, QStringLiteral("hanako@example.jp"));
        form->Combo1->setCurrentIndex(3);
        click(form->Check1);
        click(form->Check2);
        // Once a stamp is known to exist, an empty Text1 in the next wizard shows a new window
        // rather than a box that was never ticked.
        ASSERT_FALSE(form->Text1->text().isEmpty());

        // QPointer turns null once the old wizard is deleted, which can happen later in the event
        // loop, hence the wait.
        QPointer<Form2> old(form);
        close(form);
        EXPECT_EQ(windows_.find<Form2>(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return old.isNull(); }, 2000));
        // The main window is left as it was.
        EXPECT_EQ(mainWindow()->RichTextBox1->text(), QStringLiteral("書きかけの本文"));

        Form2* fresh = open();
        expectFresh(fresh);
        EXPECT_EQ(QApplication::focusWidget(), fresh->List1);
    }
}

TEST_F(Form2Test, showingTheOpenWizardBringsTheSameOneForwardUnchanged) {
    windows_.show<Form3>();
    Form2* form = open();
    pick(form->List1, 5);
    type(form->Text4, QStringLiteral("太郎"));
    click(form->Check1);

    // Activating the main window first takes focus away from the wizard before Command5 asks for
    // it again.
    Form3* main = &windows_.show<Form3>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    // The wizard is shown again through the main window's button, and the same object must come
    // back.
    QTest::mouseClick(main->Command5, Qt::LeftButton);
    EXPECT_EQ(windows_.find<Form2>(), form);
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_EQ(form->List1->currentText(), QStringLiteral("拝復"));
    EXPECT_EQ(form->Text4->text(), QStringLiteral("太郎"));
    // The stamp made before switching windows is still there, not made again.
    EXPECT_EQ(form->Text1->text(), QStringLiteral("平成 13年11月15日 木曜日"));
    // Counting top-level Form2 widgets catches a second wizard even if the window set did not
    // record it.
    int wizards = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        wizards += qobject_cast<Form2*>(window) != nullptr;
    EXPECT_EQ(wizards, 1);
}

TEST_F(Form2Test, eachChangeOfATickStampsTheMomentOrClears) {
    Form2* form = open();
    // The clock is set before the first click, because the stamp is taken when the tick changes.
    platform_.clock = QDateTime(QDate(2001, 11, 15), QTime(14, 5));
    click(form->Check1);
    EXPECT_EQ(form->Text1->text(), QStringLiteral("平成 13年11月15日 木曜日"));
    click(form->Check2);
    // 14:05 gives hour 14 % 12 = 2, written 02, and PM since 14 is not below 12.
    EXPECT_EQ(form->Text2->text(), QStringLiteral("02:05 PM"));

    // Unticking by keyboard clears; ticking again takes the moment of the new tick.
    platform_.clock = QDateTime(QDate(2019, 5, 1), QTime(0, 30));
    form->Check1->setFocus();
    // Space toggles the focused box, which fires toggled just as a click does; this first press
    // unticks it and clears Text1.
    QTest::keyClick(form->Check1, Qt::Key_Space);
    EXPECT_EQ(form->Text1->text(), QString());
    QTest::keyClick(form->Check1, Qt::Key_Space);
    EXPECT_EQ(form->Text1->text(), QStringLiteral("令和 1年5月1日 水曜日"));

    form->Check2->setFocus();
    QTest::keyClick(form->Check2, Qt::Key_Space);
    EXPECT_EQ(form->Text2->text(), QString());
    QTest::keyClick(form->Check2, Qt::Key_Space);
    // Hour 0: 0 % 12 is 0, so it reads 12, and AM because 0 is below 12.
    EXPECT_EQ(form->Text2->text(), QStringLiteral("12:30 AM"));
    // setTime keeps the date and moves the clock to noon.
    platform_.clock.setTime(QTime(12, 30));
    click(form->Check2);
    EXPECT_EQ(form->Text2->text(), QString());
    click(form->Check2);
    // Noon: 12 % 12 is 0, so it reads 12, and PM because 12 is not below 12.
    EXPECT_EQ(form->Text2->text(), QStringLiteral("12:30 PM"));
    // The date box was left alone.
    EXPECT_EQ(form->Text1->text(), QStringLiteral("令和 1年5月1日 水曜日"));
}

TEST_F(Form2Test, theRoadOfALetterFromTheWizardToTheMainWindow) {
    windows_.show<Form3>();
    Form3* main = mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    // The wizard is reached the way a user reaches it, through the main window's Command5.
    QTest::mouseClick(main->Command5, Qt::LeftButton);
    Form2* form = windows_.find<Form2>();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));

    pick(form->List1, 0);
    pick(form->List3, 10);
    pick(form->List4, 0);
    pick(form->List5, 1);
    pick(form->List6, 0);
    type(form->RichTextBox1, QStringLiteral("先日はありがとうございました。"));
    pick(form->List7, 1);
    pick(form->List2, 0);
    type(form->Text3, QStringLiteral("花子"));
    form->Combo1->setFocus();
    QTest::keyClick(form->Combo1, Qt::Key_Down);
    type(form->Text4, QStringLiteral("太郎"));
    click(form->Check1);
    type(form->Text5, QStringLiteral("hanako@example.jp"));
    type(form->Text6, QStringLiteral("お礼"));
    platform_.clock =
        QDateTime(QDate(2001, 11, 16), QTime(9, 0)); // composing later changes nothing
    QTest::mouseClick(form->Command1, Qt::LeftButton);

    // The lines are split on LF and no CR is expected at their ends, so the main window must
    // return composeLetter's CR LF as single line breaks.
    const QStringList expected = {
        QStringLiteral("拝啓　追々寒さに向かいますが。みなさまにはお変わりなくお過ごしのことと"
                       "思います。おかげさまでこちらも元気です。"),
        QString(),
        QStringLiteral("　さて、先日はありがとうございました。"),
        QString(),
        is() + QStringLiteral("今後ともよろしくお願い申し上げます。") + is(8) +
            QStringLiteral("敬具") + is(2),
        QString(),
        is(2) + QStringLiteral("平成 13年11月15日 木曜日") + is(4) + QStringLiteral("太郎より"),
        QStringLiteral("花子　様へ"),
    };
    EXPECT_EQ(main->RichTextBox1->text().split(u'\n'), expected);
    // The wizard's recipient and subject land in the main window's Text1 and Text5.
    EXPECT_EQ(main->Text1->text(), QStringLiteral("hanako@example.jp"));
    EXPECT_EQ(main->Text5->text(), QStringLiteral("お礼"));
    EXPECT_TRUE(QTest::qWaitForWindowActive(main));
    // The wizard stays open behind, with everything in it.
    EXPECT_EQ(windows_.find<Form2>(), form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->List3->currentText(), QStringLiteral("追々寒さに向かいますが。"));

    // Composing again replaces the body, never appends to it; the time box adds its stamp
    // directly after the date.
    main->RichTextBox1->replaceText(QStringLiteral("ユーザーが書き足した行"));
    click(form->Check2);
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    const QStringList again = main->RichTextBox1->text().split(u'\n');
    ASSERT_EQ(again.size(), expected.size());
    EXPECT_EQ(again.mid(0, 6), expected.mid(0, 6));
    // The date is still the earlier tick's; only the time is new, and composeLetter joins it to
    // the date with no separator.
    EXPECT_EQ(again.at(6), is(2) + QStringLiteral("平成 13年11月15日 木曜日09:00 AM") + is(4) +
                               QStringLiteral("太郎より"));
}

TEST_F(Form2Test, composingReplacesOnlyTheBodyOfWhatTheWizardLeftEmptyAndCtrlZUndoesIt) {
    Form3* main = &windows_.show<Form3>();
    main->Text1->setText(QStringLiteral("old@example.jp"));
    main->Text5->setText(QStringLiteral("前の件名"));
    main->RichTextBox1->replaceText(QStringLiteral("前の本文\n二行目"));
    Form2* form = open();
    type(form->Text3, QStringLiteral("山田花子"));
    QTest::mouseClick(form->Command1, Qt::LeftButton);

    // The bare letter, the addressee without an honorific, and the main window's own recipient
    // and subject, which the wizard's empty boxes do not replace.
    QStringList letter = emptyLetterLines();
    // Only the last line differs from an empty letter: with no honorific there is no space before
    // へ.
    letter.last() = QStringLiteral("山田花子へ");
    EXPECT_EQ(main->RichTextBox1->text().split(u'\n'), letter);
    EXPECT_EQ(main->Text1->text(), QStringLiteral("old@example.jp"));
    EXPECT_EQ(main->Text5->text(), QStringLiteral("前の件名"));

    // One Ctrl+Z in the main window brings the replaced body back whole.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    main->RichTextBox1->setFocus();
    // One undo step restores both old lines, so the replacement has to be a single undoable edit.
    QTest::keyClick(main->RichTextBox1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(main->RichTextBox1->text(), QStringLiteral("前の本文\n二行目"));
}

TEST_F(Form2Test, aMainTextOfSeveralLinesKeepsItsLineBreaks) {
    Form2* form = open();
    // Row 1 of the transitions is 実は、.
    pick(form->List6, 1);
    type(form->RichTextBox1, QStringLiteral("一行目"));
    // Two Returns leave an empty line between the two typed lines.
    QTest::keyClick(form->RichTextBox1, Qt::Key_Return);
    QTest::keyClick(form->RichTextBox1, Qt::Key_Return);
    type(form->RichTextBox1, QStringLiteral("三行目"));
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    const QStringList lines = mainWindow()->RichTextBox1->text().split(u'\n');
    // Ten lines: the eight of the letter plus the two added by the line breaks inside the main
    // text.
    ASSERT_EQ(lines.size(), 10);
    // The main text's later lines start flush left, without the ideographic space that begins its
    // first line.
    EXPECT_EQ(lines.mid(2, 4), QStringList({is() + QStringLiteral("実は、一行目"), QString(),
                                            QStringLiteral("三行目"), QString()}));
}

TEST_F(Form2Test, composingBeforeTheMainWindowExistsCreatesAndShowsIt) {
    Form2* form = open();
    ASSERT_EQ(mainWindow(), nullptr);
    // Row 7 of the opening words is こんにちは.
    pick(form->List1, 7);
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_TRUE(mainWindow()->isVisible());
    // The ideographic space follows the opening word even though no seasonal greeting was picked.
    EXPECT_TRUE(mainWindow()->RichTextBox1->text().startsWith(QStringLiteral("こんにちは") + is()));
}

} // namespace
