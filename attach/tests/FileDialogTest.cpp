// The real file-open dialog behind the platform: Qt's dialog, modal over the attachment window,
// with the one filter entry shown as given and matching every file, files without a dot included.

#include "CommonDialog.h"
#include "DesktopPlatform.h"
#include "Form4.h"
#include "PictureFiles.h"
#include "QtPrinters.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace fumikura;
using namespace fumikura::testing;

namespace {

// A test platform whose file dialog is the program's real one.
class RealDialogPlatform : public TestPlatform {
public:
    std::optional<QString> openFileDialog(QWidget* parent, const QString& filter,
                                          const QString& fileName) override {
        return desktop_.openFileDialog(parent, filter, fileName);
    }

private:
    DesktopPlatform desktop_{mainProgramServices()};
};

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(dir_.filePath(QStringLiteral("README")), "no dot in this name");
        writeFile(dir_.filePath(QStringLiteral("運動会.jpg")), encoded(testPicture(8, 8), "jpeg"));
        windows_.show<Form4>();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form()));
    }
    Form4* form() const { return windows_.find<Form4>(); }

    // Presses the browse button; once the dialog is up, `use` inspects and closes it.
    void browse(const std::function<void(QFileDialog*)>& use) {
        bool used = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || used)
                return;
            used = true;
            poll.stop();
            use(dialog);
            if (dialog->isVisible()) // a failed check left it open
                dialog->reject();
        });
        poll.start();
        QTest::mouseClick(form()->Command1, Qt::LeftButton);
        EXPECT_TRUE(used);
    }
    // Types `name` into the dialog's file-name field and presses its open button.
    static void open(QFileDialog* dialog, const QString& name) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(name);
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        ASSERT_NE(buttons->button(QDialogButtonBox::Open), nullptr);
        buttons->button(QDialogButtonBox::Open)->click();
    }
    // The names the dialog lists in its current folder, once its model has read the folder.
    static QStringList listed(QFileDialog* dialog) {
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        QStringList names;
        if (!view)
            return names;
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            names.append(view->model()->index(row, 0, root).data().toString());
        names.sort();
        return names;
    }

    QTemporaryDir dir_;
    RealDialogPlatform platform_;
    WindowSet windows_{platform_};
};

TEST_F(FileDialogTest, dialogIsModalOverTheWindowAndItsOneFilterMatchesEveryFile) {
    const QString readme = dir_.filePath(QStringLiteral("README"));
    browse([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->parentWidget(), form());
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        ASSERT_EQ(types->count(), 1);
        EXPECT_EQ(types->currentText(), QStringLiteral("全てのファイル(*.*)"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->text().isEmpty());

        // In the folder of the files, both are listed, the one without a dot too.
        dialog->setDirectory(dir_.path());
        QTRY_COMPARE_WITH_TIMEOUT(
            listed(dialog), QStringList({QStringLiteral("README"), QStringLiteral("運動会.jpg")}),
            5000);
        open(dialog, QStringLiteral("README"));
    });
    EXPECT_EQ(form()->Text1->text(), readme);
    EXPECT_EQ(form()->CommonDialog1->fileName(), readme);
    EXPECT_TRUE(platform_.errors.isEmpty());
}

TEST_F(FileDialogTest, dialogStartsWithTheLastPickAndACancelKeepsIt) {
    const QString photo = dir_.filePath(QStringLiteral("運動会.jpg"));
    browse([&](QFileDialog* dialog) { open(dialog, photo); });
    ASSERT_EQ(form()->Text1->text(), photo);
    form()->Text1->setText(QStringLiteral("typed"));

    browse([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("運動会.jpg"));
        EXPECT_EQ(QFileInfo(dialog->directory().path()).canonicalFilePath(),
                  QFileInfo(dir_.path()).canonicalFilePath());
        dialog->reject();
    });
    EXPECT_EQ(form()->Text1->text(), photo);
    EXPECT_TRUE(platform_.errors.isEmpty());
}

} // namespace
