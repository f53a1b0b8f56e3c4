// The dialogs outside scripted runs: they show what they were given, give nothing when the
// user cancels, open where the user last was, and stand over the window in front.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "TempDir.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"
#include "runtime/gui/Window.h"

namespace rt {
namespace {

// Once the modal dialog is up: note what it shows, then close it as the user would: a file
// dialog chooses `choose` when it is set, else it is cancelled.
struct Closer {
    QString title;
    QStringList labels;
    QStringList acceptButtons;  // the texts of the buttons that accept, without mnemonics
    QString directory;          // the folder a file dialog opened in
    QWidget* parent = nullptr;
    std::filesystem::path choose;

    void Arm() {
        QTimer::singleShot(50, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            title = modal->windowTitle();
            parent = modal->parentWidget();
            for (const QLabel* label : modal->findChildren<QLabel*>()) labels << label->text();
            for (const auto* box : modal->findChildren<QDialogButtonBox*>()) {
                for (QAbstractButton* button : box->buttons()) {
                    if (box->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                        acceptButtons << button->text().remove('&');
                    }
                }
            }
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                labels << box->text();
                box->accept();
            } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                directory = files->directory().absolutePath();
                if (choose.empty()) {
                    files->reject();
                } else {
                    // Typed into the name field, as a user may.
                    auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_NE(name, nullptr);
                    name->setText(QString::fromStdString(choose.string()));
                    static_cast<QDialog*>(files)->accept();  // as the button does
                }
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            }
        });
    }
};

std::unique_ptr<FolderItemDialog> MakeDialog(DialogKind kind) {
    switch (kind) {
        case DialogKind::Open:
            return std::make_unique<OpenDialog>();
        case DialogKind::Save:
            return std::make_unique<SaveAsDialog>();
        case DialogKind::Folder:
            return std::make_unique<SelectFolderDialog>();
    }
    return nullptr;
}

TEST(Dialogs, FileDialogsShowTitlePromptAndButtonAndCancelGivesNothing) {
    struct Case {
        DialogKind kind;
        const char* title;
        const char* prompt;
        const char* filter;
        const char* suggestedName;
        const char* buttonCaption;
    };
    const Case cases[] = {
        {DialogKind::Open, "Play System-7 sound-file",
         "Select a System-7 sound-file to play the sound.", "special/any", "", "Play"},
        {DialogKind::Save, "Save in CC2-PC format", "Choose where the new PC sound file goes.", "",
         "new Sounds.cc2", "Save it"},
        {DialogKind::Folder, "Select a folder", "Choose the folder of the WAVE files.", "", "",
         "Select"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto dialog = MakeDialog(c.kind);
        dialog->Title = c.title;
        dialog->PromptText = c.prompt;
        dialog->Filter = c.filter;
        dialog->SuggestedFileName = c.suggestedName;
        dialog->ActionButtonCaption = c.buttonCaption;
        Closer closer;
        closer.Arm();
        EXPECT_FALSE(dialog->ShowModal());
        EXPECT_EQ(closer.title.toStdString(), c.title);
        EXPECT_TRUE(closer.labels.contains(QString::fromUtf8(c.prompt)))
            << closer.labels.join('|').toStdString();
        EXPECT_EQ(closer.acceptButtons, QStringList{QString::fromUtf8(c.buttonCaption)});
    }
}

TEST(Dialogs, MessageBoxShowsItsTextWithLineBreaks) {
    Closer closer;
    closer.Arm();
    MsgBox("cannot create output file.\rsecond line");
    EXPECT_TRUE(closer.labels.contains("cannot create output file.\nsecond line"));
}

// A dialog that sets no folder opens where the last answered dialog found its item, the first
// in the working folder; a dialog's own folder wins, and a cancel changes nothing.
TEST(Dialogs, OpenWhereTheLastAnsweredDialogFoundItsItem) {
    const TempDir dir;
    const auto first = dir.Path() / "first";
    const auto second = dir.Path() / "second";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second / "waves");
    std::ofstream(first / "index.txt") << "Mouse click\n";
    std::ofstream(second / "CC Sounds") << "sounds\n";

    struct Step {
        const char* what;
        DialogKind kind;
        std::filesystem::path initialDirectory;  // empty: the dialog sets none
        std::filesystem::path choose;            // empty: cancelled
        std::filesystem::path expectedStart;
    };
    const Step steps[] = {
        {"first dialog, cancelled", DialogKind::Open, {}, {}, std::filesystem::current_path()},
        {"first answered dialog",
         DialogKind::Open,
         {},
         first / "index.txt",
         std::filesystem::current_path()},
        {"save after an open", DialogKind::Save, {}, second / "new Sounds.cc2", first},
        {"own folder wins", DialogKind::Folder, first, second / "waves", first},
        {"after a chosen folder", DialogKind::Open, {}, {}, second},
        {"a cancel changed nothing", DialogKind::Folder, {}, second / "waves", second},
        {"after an open with a folder of its own", DialogKind::Open, second, second / "CC Sounds",
         second},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        auto dialog = MakeDialog(step.kind);
        dialog->Title = step.what;
        if (!step.initialDirectory.empty())
            dialog->InitialDirectory = FolderItem(step.initialDirectory);
        Closer closer;
        closer.choose = step.choose;
        closer.Arm();
        const auto chosen = dialog->ShowModal();
        EXPECT_EQ(std::filesystem::weakly_canonical(closer.directory.toStdString()),
                  std::filesystem::weakly_canonical(step.expectedStart));
        ASSERT_EQ(chosen.has_value(), !step.choose.empty());
        if (chosen) {
            EXPECT_EQ(std::filesystem::weakly_canonical(chosen->Path()),
                      std::filesystem::weakly_canonical(step.choose));
        }
    }
}

class PlainWindow : public Window {
  public:
    PlainWindow() : Window("PlainWindow") {}
};

// A key as the keyboard sends it: to the completion list while it is up (it hands the key on to
// the name field), else to the dialog's widget with the focus.
void PressKey(QWidget& dialog, Qt::Key key, char text = 0) {
    if (!dialog.isVisible()) return;
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    if (text) {
        QTest::keyClick(target, text);
    } else {
        QTest::keyClick(target, key);
    }
}

// A path typed into the name field of the real dialog, key by key, is the answer: absolute or
// relative to the folder shown, with the completion list taken with Return or closed with
// Escape first; also when the window system hands the application's focus to the window behind
// while the keys reach the dialog (the completion's rows for the parts typed earlier stay
// selected then, and QFileDialog would take them over the typed path).
TEST(Dialogs, ATypedPathIsTheAnswer) {
    const TempDir dir;
    const std::filesystem::path w = dir.Path();
    std::filesystem::create_directories(w / "in" / "wv");
    std::filesystem::create_directories(w / "out");
    std::ofstream(w / "in" / "Sounds.cc2") << "sounds\n";
    auto* main = Window::Open<PlainWindow>();
    QCoreApplication::processEvents();

    struct Case {
        const char* what;
        DialogKind kind;
        std::filesystem::path shows;
        std::string typed;
        bool escapeFirst;  // closes the completion list before Return
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {"open, absolute", DialogKind::Open, w, (w / "in/Sounds.cc2").string(), false,
         w / "in/Sounds.cc2"},
        {"open, absolute, list closed", DialogKind::Open, w, (w / "in/Sounds.cc2").string(), true,
         w / "in/Sounds.cc2"},
        {"open, relative", DialogKind::Open, w, "in/Sounds.cc2", false, w / "in/Sounds.cc2"},
        {"open, name in the folder shown, list closed", DialogKind::Open, w / "in", "Sounds.cc2",
         true, w / "in/Sounds.cc2"},
        {"save, into another folder", DialogKind::Save, w / "in", (w / "out/new.cc2").string(),
         false, w / "out/new.cc2"},
        {"save, relative", DialogKind::Save, w, "out/new.cc2", false, w / "out/new.cc2"},
        {"folder, absolute", DialogKind::Folder, w / "in", (w / "in/wv").string(), false,
         w / "in/wv"},
        {"folder, absolute, list closed", DialogKind::Folder, w / "in", (w / "in/wv").string(),
         true, w / "in/wv"},
        {"folder, relative", DialogKind::Folder, w / "in", "wv", false, w / "in/wv"},
        {"folder, relative, list closed", DialogKind::Folder, w / "in", "wv", true, w / "in/wv"},
        {"folder, two levels down, list closed", DialogKind::Folder, w, "in/wv", true, w / "in/wv"},
    };
    for (const bool focusBehind : {false, true}) {
        for (const Case& c : cases) {
            // Without the focus the name field shows no completion list to close.
            if (focusBehind && c.escapeFirst) continue;
            SCOPED_TRACE(std::string(c.what) + (focusBehind ? ", focus behind" : ""));
            auto dialog = MakeDialog(c.kind);
            dialog->Title = c.what;
            dialog->PromptText = "Choose.";
            dialog->InitialDirectory = FolderItem(c.shows);
            std::string seen;
            QTimer::singleShot(0, [&] {
                auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(files, nullptr);
                auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                [&] {
                    ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }));
                    if (focusBehind) QApplication::setActiveWindow(main->HostWidget());
                    for (const char key : c.typed) PressKey(*files, Qt::Key_unknown, key);
                    if (c.escapeFirst) {
                        QCompleter* completer = name->completer();
                        ASSERT_TRUE(
                            QTest::qWaitFor([&] { return completer->popup()->isVisible(); }));
                        PressKey(*files, Qt::Key_Escape);
                        EXPECT_FALSE(completer->popup()->isVisible());
                        ASSERT_TRUE(files->isVisible()) << "Escape closed the dialog";
                    }
                    // A warning of the dialog's own (a file not found, say) is noted and
                    // closed.
                    QTimer::singleShot(0, files, [&] {
                        if (auto* box =
                                qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                            seen = "warned: " + box->text().toStdString() + "; ";
                            box->reject();
                        }
                    });
                    PressKey(*files, Qt::Key_Return);
                }();
                if (files->isVisible()) {
                    seen += "still open in " + files->directory().absolutePath().toStdString() +
                            ", name '" + name->text().toStdString() + "'";
                    files->reject();
                }
            });
            const auto chosen = dialog->ShowModal();
            ASSERT_TRUE(chosen) << seen;
            EXPECT_EQ(chosen->Path(), c.expected);
        }
    }
    main->Close();
}

class DialogWindow : public Window {
  public:
    DialogWindow() : Window("DialogWindow") {}
};

// What each kind of modal stands over: shown now, the parent it got.
QWidget* ParentOf(const std::function<void()>& show) {
    Closer closer;
    closer.Arm();
    show();
    return closer.parent;
}

// Message boxes, file dialogs and the report of an unexpected error stand over the window in
// front, also when the window system has just forgotten which window is active (as right after
// a dialog closes).
TEST(Dialogs, ModalsStandOverTheWindowInFront) {
    const std::pair<const char*, std::function<void()>> modals[] = {
        {"message box", [] { MsgBox("no resource forks defined to store the new data in."); }},
        {"open dialog", [] { OpenDialog().ShowModal(); }},
        {"unexpected error", [] { RunHandler([] { throw std::runtime_error("boom"); }); }},
    };
    auto* main = Window::Open<PlainWindow>();
    auto* dialog = Window::Open<DialogWindow>();
    struct Situation {
        const char* what;
        std::function<void()> arrange;
        bool noneActive;  // the window system forgets the active window before each modal
        Window* expected;
    };
    const Situation situations[] = {
        {"dialog window opened last", [] {}, false, dialog},
        {"main window shown again", [main] { main->Show(); }, false, main},
        {"dialog window in front again", [dialog] { dialog->Show(); }, false, dialog},
        {"dialog window in front, none active", [] {}, true, dialog},
        {"dialog window closed", [dialog] { dialog->Close(); }, false, main},
        {"dialog window closed, none active", [] {}, true, main},
    };
    for (const Situation& situation : situations) {
        situation.arrange();
        QCoreApplication::processEvents();
        QWidget* expected = situation.expected->HostWidget();
        for (const auto& [kind, show] : modals) {
            SCOPED_TRACE(std::string(situation.what) + ", " + kind);
            if (situation.noneActive) QApplication::setActiveWindow(nullptr);
            EXPECT_EQ(ParentOf(show), expected);
        }
    }
    main->Close();
}

}  // namespace
}  // namespace rt
