// The dialogs outside scripted runs: they show what they were given and give nothing when the
// user cancels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "runtime/gui/Dialogs.h"

namespace rt {
namespace {

// Once the modal dialog is up: note what it shows, then close it as the user would.
struct Closer {
    QString title;
    QStringList labels;
    bool accept = false;

    void Arm() {
        QTimer::singleShot(50, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            title = modal->windowTitle();
            for (const QLabel* label : modal->findChildren<QLabel*>()) labels << label->text();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                labels << box->text();
                box->accept();
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                accept ? dialog->accept() : dialog->reject();
            }
        });
    }
};

TEST(Dialogs, FileDialogsShowTitleAndPromptAndCancelGivesNothing) {
    OpenDialog open;
    open.Title = "Select sound index file (a text file)";
    open.PromptText = "select a text file containing the list with the sound names.";
    open.Filter = "special/any";
    Closer closer;
    closer.Arm();
    EXPECT_FALSE(open.ShowModal());
    EXPECT_EQ(closer.title.toStdString(), open.Title);
    EXPECT_TRUE(closer.labels.contains(QString::fromStdString(open.PromptText)));

    SaveAsDialog save;
    save.Title = "Save in CC2-PC format";
    save.SuggestedFileName = "new Sounds.cc2";
    Closer saveCloser;
    saveCloser.Arm();
    EXPECT_FALSE(save.ShowModal());
    EXPECT_EQ(saveCloser.title.toStdString(), save.Title);

    SelectFolderDialog folder;
    folder.Title = "Select a folder";
    Closer folderCloser;
    folderCloser.Arm();
    EXPECT_FALSE(folder.ShowModal());
}

TEST(Dialogs, MessageBoxShowsItsTextWithLineBreaks) {
    Closer closer;
    closer.Arm();
    MsgBox("cannot create output file.\rsecond line");
    EXPECT_TRUE(closer.labels.contains("cannot create output file.\nsecond line"));
}

}  // namespace
}  // namespace rt
