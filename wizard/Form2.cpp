#include "Form2.h"

#include "Caption.h"
#include "Composer.h"
#include "Letter.h"
#include "Look.h"
#include "PhraseList.h"
#include "PhraseTables.h"
#include "PictureButton.h"
#include "Platform.h"
#include "RichTextBox.h"
#include "Stamps.h"
#include "WindowSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace fumikura {
namespace {

constexpr qreal kDefaultPoints = 9;
constexpr qreal kSectionPoints = 20.25;

} // namespace

Form2::Form2(WindowSet& windows) : Window(windows, {10110, 11115}, QPoint(5175, 345)) {
    setObjectName(QStringLiteral("Form2"));
    // The window's own font, for the lists, the edit fields and the combo box: the 9-point gothic
    // the layout was drawn with, at which the short lists show all their phrases.
    setFont(gothicFont(kDefaultPoints, QFont::Normal));

    // The banner lies beneath the captions, and the captions beneath the controls that take input.
    Image1 =
        addPicture("Image1", artwork(QStringLiteral("banner-wizard")), twips(240, 240, 3750, 2520));

    Label11 = addCaption("Label11", QStringLiteral("宛先"), twips(4560, 120, 735, 255),
                         gothicFont(14.25));
    Label12 = addCaption("Label12", QStringLiteral("件名"), twips(4560, 600, 615, 375),
                         gothicFont(14.25));
    Label1 = addCaption("Label1", QStringLiteral("1.頭語"), twips(3960, 1200, 1215, 375),
                        gothicFont(kSectionPoints));
    Label3 = addCaption("Label3", QStringLiteral("2.時候"), twips(240, 2760, 1215, 495),
                        gothicFont(kSectionPoints));
    Label4 = addCaption("Label4", QStringLiteral("3.安否確認"), twips(5280, 3000, 2175, 375),
                        gothicFont(kSectionPoints));
    Label5 = addCaption("Label5", QStringLiteral("4.自分の安否"), twips(5280, 4200, 2655, 495),
                        gothicFont(kSectionPoints));
    Label6 = addCaption("Label6", QStringLiteral("6.起こし語句"), twips(240, 5640, 2535, 495),
                        gothicFont(kSectionPoints));
    Label7 = addCaption("Label7", QStringLiteral("7.主文(本文)"), twips(3120, 5760, 2415, 375),
                        gothicFont(kSectionPoints));
    Label8 = addCaption("Label8", QStringLiteral("8.末文"), twips(240, 6960, 2415, 375),
                        gothicFont(kSectionPoints));
    Label2 = addCaption("Label2", QStringLiteral("9.結語"), twips(480, 8520, 1815, 615),
                        gothicFont(kSectionPoints));
    Label9 = addCaption("Label9", QStringLiteral("10.宛名（ハンドルネーム）"),
                        twips(3000, 8520, 4335, 375), gothicFont(15.75));
    Label10 = addCaption("Label10", QStringLiteral("11.差出人（ハンドルネーム）"),
                         twips(3000, 9600, 4215, 375), gothicFont(14.25));

    Text5 = addEdit("Text5", twips(5160, 120, 4335, 375));
    Text6 = addEdit("Text6", twips(5160, 600, 4335, 375));
    auto addList = [this](const char* name, PhraseTable table, QRect geometry) {
        auto* list = new PhraseList(phrases(table), this);
        list->setObjectName(QLatin1String(name));
        list->setGeometry(geometry);
        return list;
    };
    List1 = addList("List1", PhraseTable::OpeningWords, twips(5160, 1200, 4095, 1680));
    List3 = addList("List3", PhraseTable::SeasonalGreetings, twips(240, 3240, 4815, 2400));
    List4 = addList("List4", PhraseTable::Inquiries, twips(5160, 3360, 4095, 780));
    List5 = addList("List5", PhraseTable::WritersNews, twips(5160, 4680, 4095, 960));
    List6 = addList("List6", PhraseTable::Transitions, twips(240, 6120, 2535, 780));
    RichTextBox1 = new RichTextBox(this);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    RichTextBox1->setGeometry(twips(2880, 6120, 6015, 2295));
    List7 = addList("List7", PhraseTable::ClosingSentences, twips(240, 7320, 2535, 1140));
    List2 = addList("List2", PhraseTable::ClosingWords, twips(240, 8880, 2535, 1680));
    Text3 = addEdit("Text3", twips(3120, 9000, 3495, 495));
    Text3->setFont(gothicFont(14.25));

    // The honorific: one of the usual ones, or whatever the user types. Typed text is taken as it
    // stands: no completion from the items, and the items are never added to.
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(twips(6600, 9240, 1095, 300));
    Combo1->setEditable(true);
    Combo1->setCompleter(nullptr);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->addItems(phrases(PhraseTable::Honorifics));
    // 「敬称」 is a prompt shown while the box is empty, never text of the letter.
    Combo1->setCurrentIndex(-1);
    Combo1->lineEdit()->setPlaceholderText(QStringLiteral("敬称"));

    Text4 = addEdit("Text4", twips(3000, 9960, 3495, 495));
    Text4->setFont(gothicFont(14.25));
    auto addCheck = [this](const char* name, const QString& caption, QRect geometry) {
        auto* check = new QCheckBox(caption, this);
        check->setObjectName(QLatin1String(name));
        check->setGeometry(geometry);
        check->setFont(gothicFont(14.25));
        return check;
    };
    Check1 = addCheck("Check1", QStringLiteral("日付をつける。"), twips(7800, 8400, 2655, 495));
    Check2 = addCheck("Check2", QStringLiteral("時刻をつける。"), twips(7800, 8880, 2535, 405));
    // The stamp fields lie out of sight: Text1 is built before Command1, which covers it; Text2
    // reaches below the client area.
    Text1 = addEdit("Text1", twips(9240, 9600, 735, 270));
    Text2 = addEdit("Text2", twips(9360, 11040, 735, 270));

    Command3 = addPictureButton("Command3", artwork(QStringLiteral("face-close-large")),
                                QStringLiteral("閉じる"), twips(7920, 9360, 855, 735));
    Command1 = addPictureButton("Command1", artwork(QStringLiteral("face-confirm")),
                                QStringLiteral("決定"), twips(8880, 9360, 1455, 975));
    Command2 = addPictureButton("Command2", artwork(QStringLiteral("face-close-small")),
                                QStringLiteral("閉じる"), twips(9600, 0, 495, 495));

    // The Tab key follows the tab indexes; captions and the banner take no focus.
    setTabOrder({List1,        List2, List3,  Command1, List4,    List5,   List6,
                 RichTextBox1, List7, Check1, Text1,    Check2,   Text2,   Text3,
                 Combo1,       Text4, Text5,  Text6,    Command2, Command3});
    RichTextBox1->setTabChangesFocus(true);
    List1->setFocus();

    on(Command1, &PictureButton::clicked, [this] { Command1_Click(); });
    on(Command2, &PictureButton::clicked, [this] { Command2_Click(); });
    on(Command3, &PictureButton::clicked, [this] { Command3_Click(); });
    // toggled follows every change of the tick: a click, the space bar, or code.
    on(Check1, &QCheckBox::toggled, [this] { Check1_Click(); });
    on(Check2, &QCheckBox::toggled, [this] { Check2_Click(); });
}

void Form2::Command1_Click() {
    const LetterPieces pieces{
        .openingWord = List1->currentText(),
        .seasonalGreeting = List3->currentText(),
        .inquiry = List4->currentText(),
        .writersNews = List5->currentText(),
        .transition = List6->currentText(),
        .mainText = RichTextBox1->text(),
        .closingSentence = List7->currentText(),
        .closingWord = List2->currentText(),
        .dateStamp = Text1->text(),
        .timeStamp = Text2->text(),
        .addressee = Text3->text(),
        .honorific = Combo1->currentText(),
        .sender = Text4->text(),
    };
    windows().composer().setLetter(composeLetter(pieces), Text5->text(), Text6->text());
    windows().showComposer();
}

void Form2::Command2_Click() {
    windows().close<Form2>();
}

void Form2::Command3_Click() {
    windows().close<Form2>();
}

void Form2::Check1_Click() {
    // The stamp records the moment of ticking, not of composing.
    Text1->setText(Check1->isChecked() ? dateStamp(windows().platform().now().date()) : QString());
}

void Form2::Check2_Click() {
    Text2->setText(Check2->isChecked() ? timeStamp(windows().platform().now().time()) : QString());
}

} // namespace fumikura
