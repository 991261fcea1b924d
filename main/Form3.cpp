#include "Form3.h"

#include "AttachmentChoice.h"
#include "Caption.h"
#include "DraftKeeper.h"
#include "ErrorTraps.h"
#include "Form2.h"
#include "Form4.h"
#include "Form6.h"
#include "Form7.h"
#include "Look.h"
#include "PictureButton.h"
#include "Platform.h"
#include "ReadingConverter.h"
#include "RecipientCompleter.h"
#include "RegularFiles.h"
#include "RichTextBox.h"
#include "SendTexts.h"
#include "SendWatch.h"
#include "SentCopy.h"
#include "WindowSet.h"

#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <limits>
#include <optional>

namespace fumikura {

Form3::Form3(WindowSet& windows) : Window(windows, {10485, 10125}, QPoint(60, 345)) {
    setObjectName(QStringLiteral("Form3"));

    // Pictures lie beneath the captions, and the captions beneath the controls that take input.
    Image3 = addPicture("Image3", artwork(QStringLiteral("panel-manners")),
                        twips(7200, 1080, 2910, 2700));
    Image2 =
        addPicture("Image2", artwork(QStringLiteral("panel-help")), twips(7200, 3480, 3120, 6195));
    Image1 = addPicture("Image1", artwork(QStringLiteral("frame-selection")),
                        twips(-120, 6600, 7005, 1095));

    Label1 = addCaption("Label1", QStringLiteral("宛先"), twips(0, 600, 735, 375), popFont(14.25));
    Label5 = addCaption("Label5", QStringLiteral("件名"), twips(0, 1200, 615, 375), popFont(14.25));
    Label6 = addCaption("Label6", QStringLiteral("現在、選択されている行の文"),
                        twips(1440, 6480, 3255, 375), popFont(12), true);
    Label7 = addCaption("Label7", QStringLiteral("ひらがな"), twips(1800, 7800, 1815, 375),
                        popFont(20.25), true);
    Label2 = addCaption("Label2", QStringLiteral("※選択範囲は最大2行半です。"),
                        twips(6960, 7920, 2895, 375), popFont(11.25));
    QPalette red = Label2->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label2->setPalette(red);
    // The attachment row lies in the free strip above the recipient's, in the same columns.
    Label4 = addCaption("Label4", QStringLiteral("添付"), twips(0, 120, 735, 375), popFont(14.25));

    Text1 = addEdit("Text1", twips(600, 600, 5055, 375));
    Text5 = addEdit("Text5", twips(600, 1200, 5055, 375));
    RichTextBox1 = new RichTextBox(this);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    RichTextBox1->setGeometry(twips(120, 2880, 6855, 3015));
    Text4 = addEdit("Text4", twips(120, 6840, 6615, 615));
    // Text4 shows the whole selection, however long; line breaks set from the selection stay in
    // its text (shown as spaces) and are converted with it.
    Text4->setMaxLength(std::numeric_limits<int>::max());
    Text2 = addEdit("Text2", twips(3960, 7800, 1695, 375));
    RichTextBox2 = new RichTextBox(this);
    RichTextBox2->setObjectName(QStringLiteral("RichTextBox2"));
    RichTextBox2->setGeometry(twips(0, 8280, 10455, 1455));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(twips(600, 120, 4680, 375));
    Label3->setFrameShape(QFrame::StyledPanel);
    Label3->setIndent(4);
    Label3->setBackgroundRole(QPalette::Base);
    Label3->setAutoFillBackground(true);

    Command3 = addPictureButton("Command3", artwork(QStringLiteral("face-close-small")),
                                QStringLiteral("終了"), twips(9960, 0, 495, 495));
    Command6 = addPictureButton("Command6", artwork(QStringLiteral("face-settings")),
                                QStringLiteral("設定"), twips(5760, 840, 1215, 735));
    Command5 = addPictureButton("Command5", artwork(QStringLiteral("face-wizard")),
                                QStringLiteral("手紙ウィザード"), twips(1680, 1800, 1455, 975));
    Command1 = addPictureButton("Command1", artwork(QStringLiteral("face-send")),
                                QStringLiteral("送信"), twips(240, 1920, 1335, 735));
    Command8 =
        addPictureButton("Command8", artwork(QStringLiteral("face-meaning")),
                         QStringLiteral("選択した語の意味を調べる"), twips(3240, 1920, 1215, 735));
    Command4 = addPictureButton("Command4", artwork(QStringLiteral("face-attach")),
                                QStringLiteral("添付ファイル"), twips(4560, 1920, 1335, 735));
    Command9 = addPictureButton("Command9", artwork(QStringLiteral("face-close-large")),
                                QStringLiteral("終了"), twips(6120, 1920, 855, 735));
    Command2 = addPictureButton("Command2", artwork(QStringLiteral("face-kana")),
                                QStringLiteral("選択した文をひらがなにする"),
                                twips(5160, 6000, 1335, 735));
    Command7 = addPictureButton("Command7", artwork(QStringLiteral("face-dictionary")),
                                QStringLiteral("辞書で調べる"), twips(5640, 7680, 975, 615));
    Command10 = new QPushButton(QStringLiteral("×"), this);
    Command10->setObjectName(QStringLiteral("Command10"));
    Command10->setGeometry(twips(5280, 120, 375, 375));
    Command10->setAccessibleName(QStringLiteral("添付ファイルを外す"));
    Command10->setToolTip(QStringLiteral("添付ファイルを外す"));
    setAttachmentPath(QString());

    // The Tab key follows the tab indexes; captions and pictures take no focus.
    setTabOrder({Text1, Command1, Text5, RichTextBox1, RichTextBox2, Text4, Command2, Command4,
                 Command5, Text2, Command6, Command7, Command8, Command3, Command9, Command10});
    RichTextBox1->setTabChangesFocus(true);
    RichTextBox2->setTabChangesFocus(true);
    Text1->setFocus();
    setUpRecipientCompletion();

    on(Command1, &PictureButton::clicked, [this] { Command1_Click(); });
    on(Command3, &PictureButton::clicked, [this] { Command3_Click(); });
    on(Command4, &PictureButton::clicked, [this] { Command4_Click(); });
    on(Command5, &PictureButton::clicked, [this] { Command5_Click(); });
    on(Command6, &PictureButton::clicked, [this] { Command6_Click(); });
    on(Command9, &PictureButton::clicked, [this] { Command9_Click(); });
    on(Command2, &PictureButton::clicked, [this] { Command2_Click(); });
    on(Command7, &PictureButton::clicked, [this] { Command7_Click(); });
    on(Command8, &PictureButton::clicked, [this] { Command8_Click(); });
    on(Command10, &QPushButton::clicked, [this] { Command10_Click(); });
    keepDrafts();
}

void Form3::Form_Load() {
    RichTextBox2->setFontSize(15);

    // The documents-folder files fill the settings window's edit boxes in advance: the settings
    // window reads them as it loads.
    resumeNext([&] { windows().reach<Form6>(); });
    restoreDraft();
    // Copies of sends that a crash cut short are of no use to anyone.
    resumeNext([&] {
        smtp::removeSentLeftovers(
            QFile::encodeName(sentFolder(windows().platform().dataFolder())).toStdString());
    });
}

void Form3::Command1_Click() {
    // The texts are read under the resume-next trap: a value that cannot be read goes as the
    // empty text. A send that cannot be made shows nothing.
    Mail mail;
    resumeNext([&] { mail.server = windows().reach<Form6>().currentServer(); });
    resumeNext([&] { mail.recipient = recipientArgument(Text1->text()); });
    resumeNext([&] { mail.sender = windows().reach<Form6>().currentAddress(); });
    resumeNext([&] { mail.subject = Text5->text(); });
    resumeNext([&] { mail.body = RichTextBox1->text(); });
    // The file chosen in the attachment window, which the main window keeps once that closes.
    resumeNext([&] { mail.attachment = attachmentPath(); });

    // A settings file that could not be read is named, rather than reported as an empty value.
    if (mail.server.isEmpty() || mail.sender.isEmpty()) {
        QString problem;
        resumeNext([&] {
            const Form6& settings = windows().reach<Form6>();
            problem = mail.server.isEmpty() ? settings.currentServerProblem()
                                            : settings.currentAddressProblem();
        });
        if (!problem.isEmpty()) {
            windows().platform().showMessage(this, QStringLiteral("エラー\n") + problem);
            return;
        }
    }

    // The window keeps a letter after the server took it: pressing 送信 again for the very same
    // letter is far more often a slip than a wish to send it twice, so it is asked, and Enter and
    // the space bar mean キャンセル.
    if (Command1->property("sentLetter").toByteArray() == letterKey() &&
        !windows().platform().askQuestion(this,
                                          QStringLiteral("同じメールをもう一度送信しますか？"),
                                          QStringLiteral("送信"), QStringLiteral("キャンセル")))
        return;

    // An address typed in an input method's full-width mode, or with a stray space around its
    // "@", is offered in the form the user meant; nothing goes without their answer.
    if (!confirmCorrectedAddresses(mail))
        return;

    // A mail without a subject is easily sent by mistake (Tab from the recipient box lands on
    // this button, and a space presses it): the user confirms it first, and Enter means no.
    if (mail.subject.trimmed().isEmpty() &&
        !windows().platform().askQuestion(
            this, QStringLiteral("件名が入力されていません。このまま送信しますか？"),
            QStringLiteral("送信"), QStringLiteral("キャンセル")))
        return;

    // A file changed, moved or removed since it was chosen would go as something else, or not at
    // all while the send reports success: the user chooses it again first.
    if (const QString problem = attachment().problem(); !problem.isEmpty()) {
        windows().platform().showError(this, problem);
        return;
    }

    // A send that takes a while shows how far it has got, and can be taken back.
    std::optional<SendReport> result;
    resumeNext([&] {
        SendWatch watch(windows(), this, mail.server);
        const SendControl control = watch.control();
        Platform& platform = windows().platform();
        result = windows().runBlocking([&] { return platform.sendMail(mail, control); });
    });
    if (!result)
        return;
    // Neither a sent mail nor one the user took back needs a box to dismiss: a notice says so.
    if (result->outcome != SendOutcome::failed) {
        const bool sent = result->outcome == SendOutcome::sent;
        const Notice notice = sent ? sentNotice(Text1->text(), mail.attachment) : cancelledNotice();
        resumeNext([&] { windows().platform().notify(notice.title, notice.text); });
        // The file went with this mail; it must not go with the next one to someone else.
        if (sent) {
            Command1->setProperty("sentLetter", letterKey());
            removeAttachment();
            recipientCompleter_->refresh(); // the send has added its recipients
            drafts_->sent();
        }
    } else {
        resumeNext([&] {
            windows().platform().showMessage(this, QStringLiteral("エラー\n") + result->text);
        });
    }
}

bool Form3::confirmCorrectedAddresses(Mail& mail) {
    const std::optional<QString> recipient = correctedRecipients(Text1->text());
    const std::optional<QString> sender = correctedSender(mail.sender);
    if (!recipient && !sender)
        return true;
    if (!windows().platform().askQuestion(this, correctionQuestion(recipient, sender),
                                          QStringLiteral("直して送信"),
                                          QStringLiteral("キャンセル")))
        return false;
    if (recipient) {
        // The box keeps the corrected form, and so do the remembered addresses after the send.
        Text1->setText(*recipient);
        mail.recipient = recipientArgument(*recipient);
    }
    if (sender)
        mail.sender = *sender;
    return true;
}

void Form3::setUpRecipientCompletion() {
    Platform& platform = windows().platform();
    recipientCompleter_ = new RecipientCompleter(
        Text1, recentAddressFile(platform.dataFolder()), [&platform](const QString& problem) {
            resumeNext([&] {
                platform.notify(QStringLiteral("送信したことのある宛先を出せません"), problem);
            });
        });
}

void Form3::Command3_Click() {
    if (mayEnd())
        windows().end();
}

void Form3::Command4_Click() {
    windows().show<Form4>();
}

void Form3::Command5_Click() {
    windows().show<Form2>();
}

void Form3::Command6_Click() {
    windows().show<Form6>();
}

void Form3::Command9_Click() {
    if (mayEnd())
        windows().end();
}

void Form3::Command2_Click() {
    Text4->setText(RichTextBox1->selectedText());
    // From here on a failing step is abandoned silently and the next step runs.
    std::unique_ptr<ReadingConverter> ime;
    resumeNext([&] { ime = windows().platform().createReadingConverter(); });
    resumeNext([&] { require(ime).open(); });
    resumeNext([&] { RichTextBox2->replaceText(require(ime).phonetic(Text4->text(), 1, -1)); });
    resumeNext([&] { require(ime).close(); });
}

void Form3::Command7_Click() {
    windows().reach<Form7>().lookUp(Text2->text());
    windows().show<Form7>();
}

void Form3::Command8_Click() {
    windows().reach<Form7>().lookUp(RichTextBox1->selectedText());
    windows().show<Form7>();
}

void Form3::setLetter(const QString& body, const QString& recipient, const QString& subject) {
    // One edit block over the whole text: a single Ctrl+Z brings the user's own body back.
    QString lines = body;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    QTextCursor cursor(RichTextBox1->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(lines);
    cursor.endEditBlock();
    RichTextBox1->moveCursor(QTextCursor::Start);
    // What the wizard leaves empty, it does not replace.
    if (!recipient.isEmpty())
        Text1->setText(recipient);
    if (!subject.isEmpty())
        Text5->setText(subject);
}

void Form3::Command10_Click() {
    removeAttachment();
}

QString Form3::attachmentPath() const {
    return Label3->property("attachmentPath").toString();
}

void Form3::setAttachmentPath(const QString& path) {
    const AttachmentChoice choice = AttachmentChoice::of(path);
    Label3->setProperty("attachmentPath", choice.path);
    Label3->setProperty("attachmentSize", choice.size ? QVariant(*choice.size) : QVariant());
    Label3->setProperty("attachmentModified", choice.modified);
    const QString label = choice.label([](qint64 size) {
        return QString::fromStdString(sizeText(static_cast<std::uint64_t>(size)));
    });
    Label3->setText(Label3->fontMetrics().elidedText(label, Qt::ElideMiddle,
                                                     Label3->contentsRect().width() - 8));
    Label3->setToolTip(path);
    for (QWidget* row : {static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label3),
                         static_cast<QWidget*>(Command10)})
        row->setVisible(!path.isEmpty());
    if (drafts_)
        drafts_->changed();
}

AttachmentChoice Form3::attachment() const {
    AttachmentChoice choice;
    choice.path = Label3->property("attachmentPath").toString();
    if (const QVariant size = Label3->property("attachmentSize"); size.isValid())
        choice.size = size.toLongLong();
    choice.modified = Label3->property("attachmentModified").toDateTime();
    return choice;
}

void Form3::removeAttachment() {
    setAttachmentPath(QString());
    if (Form4* attach = windows().find<Form4>())
        attach->setAttachmentPath(QString());
}

void Form3::keepDrafts() {
    const auto report = [this](const QString& error) {
        resumeNext([&] {
            windows().platform().notify(
                QStringLiteral("下書きを保存できません"),
                error + QStringLiteral("\n書いた内容はこのウィンドウに残っています。"));
        });
    };
    drafts_ = new DraftKeeper(
        windows().platform().draftsFolder(), [this] { return draft(); }, report, this);
    const auto changed = [this] { drafts_->changed(); };
    connect(Text1, &QLineEdit::textChanged, drafts_, changed);
    connect(Text5, &QLineEdit::textChanged, drafts_, changed);
    connect(RichTextBox1, &QPlainTextEdit::textChanged, drafts_, changed);
}

void Form3::restoreDraft() {
    const DraftFile::Loaded loaded = drafts_->load();
    Platform& platform = windows().platform();
    // One notice: why the draft could not be read, and where what was there has been kept.
    QStringList told;
    if (!loaded.error.isEmpty())
        told.append(loaded.error);
    if (!loaded.keptAside.isEmpty())
        told.append(QStringLiteral("読めない下書きは次の名前で残してあります：\n%1")
                        .arg(QDir::toNativeSeparators(loaded.keptAside)));
    if (!told.isEmpty())
        resumeNext(
            [&] { platform.notify(QStringLiteral("下書きを読めませんでした"), told.join(u'\n')); });
    if (!loaded.draft)
        return;
    Text1->setText(loaded.draft->recipient);
    Text5->setText(loaded.draft->subject);
    RichTextBox1->replaceText(loaded.draft->body);
    if (!loaded.draft->attachment.isEmpty())
        setAttachmentPath(loaded.draft->attachment);
    resumeNext([&] {
        platform.notify(QStringLiteral("下書きを元に戻しました"),
                        QStringLiteral("前回送信しないまま終わったメールを元に戻しました。"));
    });
}

QByteArray Form3::letterKey() const {
    // The letter as it would go: recipients, subject, body and attached file, each ended by a
    // character none of them holds.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& part :
         {Text1->text(), Text5->text(), RichTextBox1->text(), attachmentPath()}) {
        hash.addData(part.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    return hash.result();
}

Draft Form3::draft() const {
    // Copies only: the writer's thread encodes and writes them.
    return {Text1->text(), Text5->text(), RichTextBox1->text(), attachmentPath()};
}

void Form3::closeEvent(QCloseEvent* event) {
    // Nothing closes the main window alone: its close box ends the program as the end buttons do,
    // except while a blocking call runs, when the windows take no input: the close box asks
    // nothing and is never acted on later, and the send's progress window comes to the front.
    if (windows().busy()) {
        event->ignore();
        windows().answerBusyInput();
        return;
    }
    if (!mayEnd()) {
        event->ignore();
        return;
    }
    event->accept();
    windows().end();
}

bool Form3::mayEnd() {
    // The letter is written now; when it cannot be, ending would lose it, and the user decides.
    drafts_->saveNow();
    if (!drafts_->unsaved())
        return true;
    return windows().platform().askQuestion(
        this,
        QStringLiteral("下書きを保存できません。終了すると書いた内容は失われます。終了しますか？"),
        QStringLiteral("終了"), QStringLiteral("キャンセル"));
}

} // namespace fumikura
