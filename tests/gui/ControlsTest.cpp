// The window runtime on its own: controls by name, list and pop-up behaviour, tab pages,
// menu enabling and the close box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include "runtime/gui/Application.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"
#include "runtime/gui/Window.h"

namespace rt {
namespace {

ControlRecord Record(const char* name, ControlKind kind, int tab = 0) {
    ControlRecord record;
    record.name = name;
    record.kind = kind;
    record.tabPanelIndex = tab;
    record.width = 100;
    record.height = 20;
    return record;
}

class TestWindow : public Window {
  public:
    TestWindow() : Window("TestWindow") {}
    int opened = 0;
    int closed = 0;
    int copies = 0;
    std::function<void()> onClose;
    MenuBar bar;

  protected:
    void Layout() override {
        auto edit = std::make_unique<MenuItem>();
        edit->Name = "EditMenu";
        edit->Text = "Edit";
        for (const char* name : {"EditCut", "EditCopy", "Separator", "Custom", "Unbound"}) {
            auto item = std::make_unique<MenuItem>();
            item->Name = name;
            item->Text = std::string(name) == "Separator" ? "-" : name;
            if (std::string(name) == "Custom") item->KeyboardShortcut = "Cmd+K";
            if (std::string(name) == "Unbound") item->KeyboardShortcut = "Cmd+J";
            edit->Append(std::move(item));
        }
        auto quit = std::make_unique<MenuItem>(MenuItemKind::Quit);
        quit->Name = "FileQuit";
        quit->Text = "Quit";
        edit->Append(std::move(quit));
        bar.Append(std::move(edit));
        SetMenuBar(&bar);
    }
    void CreateControls() override {
        ControlRecord tabs = Record("Tabs", ControlKind::TabPanel);
        tabs.items = {"One", "Two"};
        AddControl(tabs);
        ControlRecord list = Record("List", ControlKind::Listbox, 1);
        list.columnCount = 3;
        list.hasHeading = true;
        list.items = {"A", "B", "C"};
        AddControl(list);
        ControlRecord popup = Record("Popup", ControlKind::PopupMenu, 1);
        popup.items = {"000 - first", "001 - second"};
        AddControl(popup);
        AddControl(Record("Field", ControlKind::EditField, 2));
        ControlRecord hidden = Record("Bar", ControlKind::ProgressBar, 2);
        hidden.visible = false;
        AddControl(hidden);
    }
    void AddMenuHandlers() override {
        AddMenuHandler("Custom", [this] {
            ++copies;
            return false;
        });
    }
    void OnOpen() override { ++opened; }
    void OnClose() override {
        ++closed;
        if (onClose) onClose();
    }
};

TEST(Controls, ListboxCellsRowsAndAlignment) {
    auto* window = Window::Open<TestWindow>();
    auto* list = window->Control<Listbox>("List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(window->Control<PopupMenu>("List"), nullptr);  // found by name and kind
    EXPECT_EQ(list->ColumnCount(), 3);
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(list->LastIndex(), -1);
    list->AddRow("000");
    list->AddRow("001");
    list->SetCell(list->LastIndex(), 2, "x");
    EXPECT_EQ(list->Cell(0, 0), "000");
    EXPECT_EQ(list->Cell(1, 2), "x");
    EXPECT_EQ(list->Cell(1, 1), "");
    // Out of range: nothing happens, nothing is there.
    list->SetCell(5, 0, "y");
    list->SetCell(0, 3, "y");
    EXPECT_EQ(list->Cell(5, 0), "");
    EXPECT_EQ(list->Cell(-1, 0), "");
    EXPECT_EQ(list->CellAlignment(0, 2), Listbox::kAlignDefault);
    list->SetCellAlignment(0, 2, Listbox::kAlignRight);
    EXPECT_EQ(list->CellAlignment(0, 2), Listbox::kAlignRight);
    list->DeleteAllRows();
    EXPECT_EQ(list->ListCount(), 0);
    window->Close();
}

// Operations add hundreds of rows and set their cells one call at a time: the view hears of
// them once per pass of the event loop, and then shows every row as the program set it.
TEST(Controls, ListViewHearsOfRowsOncePerPassAndShowsThemAll) {
    auto* window = Window::Open<TestWindow>();
    auto* list = window->Control<Listbox>("List");
    QAbstractItemModel* model = static_cast<QTableView*>(list->Widget())->model();
    int insertions = 0;
    int changes = 0;
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    list->AddRow("first");
    QApplication::processEvents();
    for (int i = 1; i < 300; ++i) {
        const std::string number = std::to_string(i);
        list->AddRow(number);
        list->SetCell(i, 1, std::string("b").append(number));  // g++ 12 -O3: no "b" + string
        list->SetCellAlignment(i, 2, Listbox::kAlignRight);
    }
    list->SetCell(0, 2, "changed");
    list->SetCellAlignment(0, 1, Listbox::kAlignCenter);
    // The program sees its rows at once.
    EXPECT_EQ(list->ListCount(), 300);
    EXPECT_EQ(list->Cell(299, 1), "b299");
    EXPECT_EQ(list->CellAlignment(299, 2), Listbox::kAlignRight);
    QApplication::processEvents();
    EXPECT_EQ(insertions, 2);  // the first row, then the other 299 in one go
    EXPECT_EQ(changes, 1);     // the first row's new cells
    ASSERT_EQ(model->rowCount(), 300);
    const auto horizontal = [&](int row, int column) {
        return model->index(row, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(model->index(299, 0).data().toString(), "299");
    EXPECT_EQ(model->index(299, 1).data().toString(), "b299");
    EXPECT_EQ(horizontal(299, 2), Qt::AlignRight);
    EXPECT_EQ(model->index(0, 2).data().toString(), "changed");
    EXPECT_EQ(horizontal(0, 1), Qt::AlignHCenter);
    EXPECT_EQ(horizontal(0, 0), Qt::AlignLeft);
    // Laid out in the pass that told them: the scroll bar they need is there to be painted.
    EXPECT_TRUE(static_cast<QTableView*>(list->Widget())->verticalScrollBar()->isVisible());
    // Rows cleared before the view heard of them are never told.
    list->AddRow("gone");
    list->DeleteAllRows();
    QApplication::processEvents();
    EXPECT_EQ(model->rowCount(), 0);
    list->AddRow("again");
    QApplication::processEvents();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), "again");
    window->Close();
}

// List cells are painted by a painter of our own, made for plain text: it must look exactly as
// the style's own item delegate does.
TEST(Controls, ListCellsLookAsTheStylePaintsThem) {
    auto* window = Window::Open<TestWindow>();
    auto* list = window->Control<Listbox>("List");
    auto* view = static_cast<QTableView*>(list->Widget());
    list->SetWidth(300);
    list->SetHeight(200);
    const char* rows[][3] = {{"000", "Mouse click", "2364h"},
                             {"001", "", "5FB0h"},
                             {"002", "A name far too long to fit into its column", "x"},
                             {"003", "two\rlines", "Äöü ß"},
                             {"004", "selected", "row"}};
    for (const auto& row : rows) {
        list->AddRow(row[0]);
        for (int column = 1; column < 3; ++column)
            list->SetCell(list->LastIndex(), column, row[column]);
        list->SetCellAlignment(list->LastIndex(), 2, Listbox::kAlignRight);
    }
    list->SetCellAlignment(0, 1, Listbox::kAlignCenter);
    QApplication::processEvents();
    view->selectRow(4);
    for (const bool enabled : {true, false}) {
        list->SetEnabled(enabled);
        const QImage ours = view->grab().toImage();
        QAbstractItemDelegate* cellPainter = view->itemDelegate();
        QStyledItemDelegate styled;
        view->setItemDelegate(&styled);
        const QImage theStyles = view->grab().toImage();
        view->setItemDelegate(cellPainter);
        EXPECT_TRUE(ours == theStyles) << "enabled " << enabled;
    }
    window->Close();
}

// A bar stepped once per entry is painted once per pass of the event loop, at its last value,
// not once per step.
TEST(Controls, ProgressBarPaintsOncePerPassAtItsLastValue) {
    auto* window = Window::Open<TestWindow>();
    window->Control<TabPanel>("Tabs")->SetValue(1);
    auto* bar = window->Control<ProgressBar>("Bar");
    bar->SetVisible(true);
    QApplication::processEvents();
    class PaintCounter : public QObject {
      public:
        using QObject::QObject;
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter(bar->Widget());
    bar->Widget()->installEventFilter(&counter);
    bar->SetMaximum(200);
    for (int i = 0; i < 200; ++i) bar->SetValue(i);
    EXPECT_EQ(counter.paints, 0);
    QApplication::processEvents();
    EXPECT_LE(counter.paints, 1);
    auto* widget = static_cast<QProgressBar*>(bar->Widget());
    EXPECT_EQ(widget->maximum(), 200);
    EXPECT_EQ(widget->value(), 199);
    EXPECT_EQ(bar->Value(), 199);
    bar->Widget()->removeEventFilter(&counter);
    window->Close();
}

// The background task lets the window paint twenty times a second while a handler works, the
// first time a full interval into it: a handler done sooner is painted once, when it returns.
TEST(Controls, BackgroundTaskPassesComeAnIntervalIntoAHandler) {
    bool passed = false;
    RunHandler([&] {
        QTimer::singleShot(0, [&] { passed = true; });
        RuntimeBackgroundTask();
        EXPECT_FALSE(passed);
        QThread::msleep(60);
        RuntimeBackgroundTask();
        EXPECT_TRUE(passed);
    });
}

TEST(Controls, PopupChoicesRaiseChange) {
    auto* window = Window::Open<TestWindow>();
    auto* popup = window->Control<PopupMenu>("Popup");
    int changes = 0;
    popup->SetChange([&] { ++changes; });
    EXPECT_EQ(popup->ListIndex(), -1);
    EXPECT_EQ(popup->ListCount(), 2);
    EXPECT_EQ(popup->List(1), "001 - second");
    EXPECT_EQ(popup->List(2), "");
    popup->SetListIndex(1);
    EXPECT_EQ(popup->ListIndex(), 1);
    EXPECT_EQ(changes, 1);
    popup->SetListIndex(7);  // no such row
    EXPECT_EQ(popup->ListIndex(), 1);
    EXPECT_EQ(changes, 1);
    popup->DeleteAllRows();
    EXPECT_EQ(popup->ListIndex(), -1);
    popup->AddRow("000 - again");
    EXPECT_EQ(popup->ListIndex(), -1);
    window->Close();
}

TEST(Controls, TabPagesShowTheirControlsOnly) {
    auto* window = Window::Open<TestWindow>();
    auto* tabs = window->Control<TabPanel>("Tabs");
    auto* list = window->Control<Listbox>("List");
    auto* field = window->Control<EditField>("Field");
    auto* bar = window->Control<ProgressBar>("Bar");
    EXPECT_EQ(tabs->Value(), 0);
    EXPECT_TRUE(list->Widget()->isVisible());
    EXPECT_FALSE(field->Widget()->isVisible());
    tabs->SetValue(1);
    EXPECT_FALSE(list->Widget()->isVisible());
    EXPECT_TRUE(field->Widget()->isVisible());
    // A hidden control stays hidden on its page, and keeps its own Visible.
    EXPECT_FALSE(bar->Widget()->isVisible());
    bar->SetVisible(true);
    EXPECT_TRUE(bar->Widget()->isVisible());
    tabs->SetValue(0);
    EXPECT_FALSE(bar->Widget()->isVisible());
    EXPECT_TRUE(bar->Visible());
    tabs->SetValue(9);  // no such tab
    EXPECT_EQ(tabs->Value(), 0);
    window->Close();
}

TEST(Controls, AScrollingLabelShowsEveryLineToItsEnd) {
    auto* window = Window::Open<TestWindow>();
    ControlRecord record = Record("Paths", ControlKind::StaticText);
    record.width = 120;
    record.height = 30;
    record.textSize = 10;
    record.scrolls = true;
    record.text = "Second: re-open both files:";
    auto* label = static_cast<StaticText*>(window->AddControl(record));
    auto* text = qobject_cast<QPlainTextEdit*>(label->Widget());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    const std::string path = "/a/folder/with/a/long/name/without/any/blank/SndResForkFile01";
    label->SetText(label->Text() + "\r" + path + "\r" + path);
    QApplication::processEvents();
    // CR breaks lines; a path longer than a line breaks anywhere instead of being cut off.
    EXPECT_EQ(text->toPlainText(),
              QString::fromStdString("Second: re-open both files:\n" + path + "\n" + path));
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);
    // A plain text document measures its height in lines: more than three, so the paths wrap.
    EXPECT_GT(text->document()->size().height(), 3);
    EXPECT_GT(text->verticalScrollBar()->maximum(), 0);
    // The newest lines are in view.
    EXPECT_EQ(text->verticalScrollBar()->value(), text->verticalScrollBar()->maximum());
    EXPECT_EQ(label->Text(), "Second: re-open both files:\r" + path + "\r" + path);
    window->Close();
}

TEST(Menus, EnablingFollowsHandlersAndTheFocusedField) {
    auto* window = Window::Open<TestWindow>();
    MenuBar* bar = window->GetMenuBar();
    window->UpdateMenus();
    EXPECT_TRUE(bar->Lookup("Custom")->Enabled);
    EXPECT_FALSE(bar->Lookup("Unbound")->Enabled);
    EXPECT_FALSE(bar->Lookup("Separator")->Enabled);
    EXPECT_TRUE(bar->Lookup("FileQuit")->Enabled);
    EXPECT_FALSE(bar->Lookup("EditCut")->Enabled);
    EXPECT_FALSE(window->ChooseMenuItem(*bar->Lookup("Unbound")));
    EXPECT_TRUE(window->ChooseMenuItem(*bar->Lookup("Custom")));
    EXPECT_EQ(window->copies, 1);

    // With the keyboard focus in an edit field, the standard edit items work on it.
    window->Control<TabPanel>("Tabs")->SetValue(1);
    auto* field = window->Control<EditField>("Field");
    field->SetText("3000");
    QApplication::setActiveWindow(window->HostWidget());
    field->LineEdit()->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != field->LineEdit()) GTEST_SKIP() << "no focus here";
    field->LineEdit()->selectAll();
    window->UpdateMenus();
    EXPECT_TRUE(bar->Lookup("EditCut")->Enabled);
    EXPECT_TRUE(window->ChooseMenuItem(*bar->Lookup("EditCut")));
    EXPECT_EQ(field->Text(), "");
    EXPECT_EQ(Clipboard::Current(), "3000");
    window->Close();
}

TEST(Menus, CmdShortcutsAreCtrlAndRunTheirHandler) {
    auto* window = Window::Open<TestWindow>();
    QWidget* host = window->HostWidget();
    QApplication::setActiveWindow(host);
    QApplication::processEvents();
    if (QApplication::activeWindow() != host) GTEST_SKIP() << "no active window here";
    QTest::keyClick(host, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(window->copies, 1);
    // An item without a handler is disabled: its shortcut does nothing.
    QTest::keyClick(host, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(window->copies, 1);
    window->Close();
}

TEST(Windows, TheCloseBoxRaisesCloseOnceAndForgetsTheWindow) {
    auto* window = Window::Open<TestWindow>();
    EXPECT_EQ(window->opened, 1);
    EXPECT_EQ(Window::FindOpen<TestWindow>(), window);
    int closes = 0;
    window->onClose = [&] { ++closes; };
    // While a handler runs, the close box waits: the handler still uses the controls.
    RunHandler([&] { window->HostWidget()->close(); });
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(Window::FindOpen<TestWindow>(), window);
    window->Close();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Window::FindOpen<TestWindow>(), nullptr);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(Windows, ACloseAskedByAHandlerHappensWhenTheHandlerIsDone) {
    auto* window = Window::Open<TestWindow>();
    int closes = 0;
    window->onClose = [&] { ++closes; };
    RunHandler([&] {
        window->Close();
        window->Close();
        // The handler may still use the window's controls.
        EXPECT_EQ(closes, 0);
        EXPECT_NE(window->Control<Listbox>("List"), nullptr);
    });
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Window::FindOpen<TestWindow>(), nullptr);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace rt
