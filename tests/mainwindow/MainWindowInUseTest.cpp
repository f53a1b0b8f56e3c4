// The main window as a user works it: key presses and mouse clicks through the window system
// (offscreen), on lists that hold a whole sound set; and status texts longer than their
// controls.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/MainWindowLayout.h"
#include "app/MyMenubar.h"
#include "app/ZerlMainWindow.h"

namespace zerl {
namespace {

constexpr std::int32_t kRows = 323;  // a whole CC2 sound set

struct Keys {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Shift+Tab reaches a program as Backtab.
const Keys kTab{"Tab", Qt::Key_Tab, Qt::NoModifier};
const Keys kShiftTab{"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier};
const Keys kCtrlTab{"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier};
const Keys kCtrlShiftTab{"Ctrl+Shift+Tab", Qt::Key_Backtab,
                         Qt::ControlModifier | Qt::ShiftModifier};
const Keys kRight{"Right", Qt::Key_Right, Qt::NoModifier};
const Keys kLeft{"Left", Qt::Key_Left, Qt::NoModifier};

class MainWindowInUse : public ::testing::Test {
  protected:
    void SetUp() override {
        app_ = std::make_unique<App>();
        app_->SetMenuBar(myMenubar::Instance());
        window_ = ZerlMainWindow::Instance();
        host_ = window_->HostWidget();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host_));
        for (const char* name : {"ListBoxMac", "ListBoxPC"}) {
            auto* list = window_->Find<rt::Listbox>(name);
            for (std::int32_t row = 0; row < kRows; ++row) {
                list->AddRow(std::to_string(row));
                for (std::int32_t column = 1; column < list->ColumnCount(); ++column)
                    list->SetCell(row, column, std::to_string(row * 100 + column));
            }
        }
        QApplication::processEvents();
    }
    void TearDown() override {
        QToolTip::hideText();
        window_->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app_.reset();
    }

    void Press(const Keys& keys) { Press(keys.key, keys.modifiers); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(host_->windowHandle(), key, modifiers);
    }
    void Click(const QWidget* widget, QPoint at) {
        QTest::mouseClick(host_->windowHandle(), Qt::LeftButton, {}, widget->mapTo(host_, at));
    }
    void ClickTab(std::int32_t tab) {
        const auto* bar = window_->TabPanelMain()->Widget()->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        Click(bar, bar->tabRect(tab).center());
        ASSERT_EQ(window_->TabPanelMain()->Value(), tab);
    }
    // Shift+Tab until the tabs have the focus, as a user goes back to them.
    void FocusTheTabs() {
        for (int i = 0; i < 20 && Focused() != "TabPanelMain"; ++i) Press(kShiftTab);
        ASSERT_EQ(Focused(), "TabPanelMain");
    }
    QAbstractItemView* View(const char* list) const {
        return static_cast<QAbstractItemView*>(window_->Find<rt::Listbox>(list)->Widget());
    }
    // Into a cell of a list, as a user starts to look through it; gives the cell.
    QModelIndex ClickIntoList(const char* list) {
        QAbstractItemView* view = View(list);
        const QModelIndex cell = view->model()->index(2, 1);
        Click(view->viewport(), view->visualRect(cell).center());
        return cell;
    }
    // The control whose widget has the keyboard focus or holds the one that has it.
    std::string Focused() const {
        const QWidget* focus = QApplication::focusWidget();
        if (!focus) return "(nothing)";
        for (const auto& control : window_->Controls()) {
            if (control->Widget() == focus || control->Widget()->isAncestorOf(focus)) {
                return control->Widget()->isVisible() ? control->Name()
                                                      : control->Name() + " (hidden)";
            }
        }
        // Appended to a named string: g++ 12 at -O3 sees a bogus overlap in "(" + string.
        std::string name = "(";
        name += focus->objectName().toStdString();
        return name + ")";
    }

    std::unique_ptr<App> app_;
    ZerlMainWindow* window_ = nullptr;
    QWidget* host_ = nullptr;
};

struct TabStops {
    std::int32_t tab;
    const char* list;
    // Where Tab goes from the tab bar on, in reading order; the list last.
    std::vector<std::string> stops;
};

const TabStops kTabStops[] = {
    {kMacSoundFileTab,
     "ListBoxMac",
     {"TabPanelMain", "PushButtonTranslate", "PushButtonOpen", "PushButtonCC1Open",
      "EditFieldMacEntryNumber", "PushButtonPlay", "PopupMenuPlay", "PushButtonImport",
      "PushButtonBuild", "PushButtonCC1Create", "ListBoxMac"}},
    {kPcSoundFileTab,
     "ListBoxPC",
     {"TabPanelMain", "PushButtonPCtoMAC", "PushButtonMacToPC", "PushButtonExtractAsMACsnd",
      "PushButtonExtractAsWave", "PushButtonRepackFromWave", "PushButtonPlayWave", "ListBoxPC"}},
};

struct FocusKey {
    Keys keys;
    bool forward;
};

const FocusKey kFocusKeys[] = {
    {kTab, true},
    {kShiftTab, false},
    {kCtrlTab, true},
    {kCtrlShiftTab, false},
};

// Tab and Shift+Tab go from control to control of the tab shown, out of a list of 323 rows
// too; the arrow keys move within the list.
TEST_F(MainWindowInUse, TabKeysReachEveryControlOfTheTabAndLeaveTheLists) {
    for (const TabStops& page : kTabStops) {
        for (const FocusKey& key : kFocusKeys) {
            SCOPED_TRACE(std::string(page.list) + ", " + key.keys.what);
            ClickTab(page.tab);
            const QModelIndex cell = ClickIntoList(page.list);
            ASSERT_EQ(Focused(), page.list);
            Press(Qt::Key_Down, Qt::NoModifier);
            const QModelIndex below = View(page.list)->currentIndex();
            EXPECT_EQ(below.row(), cell.row() + 1);
            EXPECT_EQ(Focused(), page.list);

            // From the list, the last stop, round to it again.
            std::vector<std::string> expected;
            const std::size_t count = page.stops.size();
            for (std::size_t i = 1; i <= count; ++i)
                expected.push_back(page.stops[key.forward ? i - 1 : (2 * count - 1 - i) % count]);
            std::vector<std::string> visited;
            for (std::size_t i = 0; i < count; ++i) {
                Press(key.keys);
                visited.push_back(Focused());
            }
            EXPECT_EQ(visited, expected);
            // The list kept its cell: the keys moved the focus, not the cell.
            EXPECT_EQ(View(page.list)->currentIndex(), below);
        }
    }
}

struct TabChange {
    std::int32_t from;
    const char* list;
    std::int32_t to;
    const char* focused;  // the control that takes the focus
};

const TabChange kTabChanges[] = {
    {kMacSoundFileTab, "ListBoxMac", kPcSoundFileTab, "PushButtonPCtoMAC"},
    {kPcSoundFileTab, "ListBoxPC", kMacSoundFileTab, "PushButtonTranslate"},
    {kMacSoundFileTab, "ListBoxMac", kErrorProtocolTab, "ListBoxProtocol"},
    // No control of "About" takes the focus: the tabs keep it.
    {kPcSoundFileTab, "ListBoxPC", kAboutTab, "TabPanelMain"},
    // The tab shown, clicked again, is chosen already: the list keeps the focus.
    {kMacSoundFileTab, "ListBoxMac", kMacSoundFileTab, "ListBoxMac"},
};

// A tab chosen with the mouse takes the focus from the list of the tab it hides; the keys go
// to the tab shown.
TEST_F(MainWindowInUse, ATabChosenWithTheMouseTakesTheFocus) {
    for (const TabChange& change : kTabChanges) {
        SCOPED_TRACE(std::string(change.list) + " to tab " + std::to_string(change.to));
        ClickTab(change.from);
        const QModelIndex cell = ClickIntoList(change.list);
        ASSERT_EQ(Focused(), change.list);
        ClickTab(change.to);
        EXPECT_EQ(Focused(), change.focused);
        for (int i = 0; i < 3; ++i) {
            Press(Qt::Key_Tab, Qt::NoModifier);
            EXPECT_EQ(Focused().find("(hidden)"), std::string::npos) << Focused();
        }
        EXPECT_EQ(View(change.list)->currentIndex(), cell);
    }
}

struct TabAndFocus {
    std::int32_t tab;
    const char* focused;
};

// Round the tabs with the mouse, each chosen while the tabs have the focus.
const TabAndFocus kClicksFromTheTabs[] = {
    {kMacSoundFileTab, "PushButtonTranslate"},
    {kPcSoundFileTab, "PushButtonPCtoMAC"},
    {kErrorProtocolTab, "ListBoxProtocol"},
    {kAboutTab, "TabPanelMain"},
};

// A tab chosen with the mouse while the tabs have the focus, as they have when the window
// opens, gives it to the tab's first control too: the keys go to the page shown.
TEST_F(MainWindowInUse, ATabChosenWithTheMouseFromTheTabsGivesTheFocusToItsFirstControl) {
    ASSERT_EQ(window_->TabPanelMain()->Value(), kAboutTab);
    ASSERT_EQ(Focused(), "TabPanelMain");
    for (const TabAndFocus& click : kClicksFromTheTabs) {
        SCOPED_TRACE("to tab " + std::to_string(click.tab));
        FocusTheTabs();
        ClickTab(click.tab);
        EXPECT_EQ(Focused(), click.focused);
    }
}

struct KeyStep {
    Keys keys;
    TabAndFocus after;
};

// The arrow keys on the tabs choose the tab beside and leave the focus on the tabs, to go on
// along them; Ctrl+Tab and Ctrl+Shift+Tab move the focus as Tab and Shift+Tab do, and choose
// no tab.
const KeyStep kKeysOnTheTabs[] = {
    {kRight, {kMacSoundFileTab, "TabPanelMain"}},
    {kRight, {kPcSoundFileTab, "TabPanelMain"}},
    {kRight, {kErrorProtocolTab, "TabPanelMain"}},
    {kLeft, {kPcSoundFileTab, "TabPanelMain"}},
    {kCtrlTab, {kPcSoundFileTab, "PushButtonPCtoMAC"}},
    {kCtrlShiftTab, {kPcSoundFileTab, "TabPanelMain"}},
    {kLeft, {kMacSoundFileTab, "TabPanelMain"}},
    {kTab, {kMacSoundFileTab, "PushButtonTranslate"}},
};

TEST_F(MainWindowInUse, TheArrowKeysOnTheTabsChooseATabAndKeepTheFocusThere) {
    ASSERT_EQ(Focused(), "TabPanelMain");
    for (const KeyStep& step : kKeysOnTheTabs) {
        SCOPED_TRACE(step.keys.what);
        Press(step.keys);
        EXPECT_EQ(window_->TabPanelMain()->Value(), step.after.tab);
        EXPECT_EQ(Focused(), step.after.focused);
    }
}

struct LongText {
    std::int32_t tab;
    const char* control;
    std::string text;
    bool fits;
};

// A file deep in folders with long names: longer than the report's four lines.
const std::string kFolder = "/home/player/Games/CloseCombat2/Sound-Archive/Backups-of-2024/";
const std::string kLongPath =
    kFolder + "unpacked_and_repacked" + kFolder + "once_more" + kFolder + "new Sounds.cc2";

const LongText kLongTexts[] = {
    {kPcSoundFileTab, "StaticTextPCWasWritten",
     "Cannot convert 'damaged.cc2', entry #315: the file ends 93 bytes before its samples end. "
     "Process stopped.",
     false},
    {kPcSoundFileTab, "StaticTextPCWasWritten", "323 entries written to PC file.", true},
    {kPcSoundFileTab, "StaticTextPCreport",
     "PC-file was written to '" + kLongPath + "' with 12 entries in mono.", false},
    {kPcSoundFileTab, "StaticTextPCreport",
     "PC-file was written to '/tmp/new Sounds.cc2' with 12 entries in mono.", true},
    {kMacSoundFileTab, "StaticText4", "entry #322, size 2147483647 bytes.", true},
    {kMacSoundFileTab, "StaticText4", "Writing entry #322 into " + kLongPath, false},
    {kMacSoundFileTab, "StaticText2",
     "Second: re-open both resource-fork-files to listen to their sounds:\r" + kLongPath + "01\r" +
         kLongPath + "02",
     false},
};

// Where a control paints something of its own, within its rectangle.
QRect InkBox(const QImage& image, const QRect& rect, QRgb background) {
    QRect ink;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.rect().contains(x, y) && image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// A text longer than its control stays inside the control's rectangle, off what the controls
// beside it show, and the whole of it can be read as the control's tooltip.
TEST_F(MainWindowInUse, ALongTextStaysInsideItsControlAndCanBeReadWhole) {
    QWidget* content = window_->ContentWidget();
    const QRgb background = content->palette().color(QPalette::Window).rgb();
    for (const LongText& c : kLongTexts) {
        SCOPED_TRACE(std::string(c.control) + ": " + c.text);
        window_->TabPanelMain()->SetValue(c.tab);
        auto* label = window_->Find<rt::StaticText>(c.control);
        ASSERT_NE(label, nullptr);
        label->SetText("");
        QApplication::processEvents();
        const QImage before = content->grab().toImage();
        label->SetText(c.text);
        QApplication::processEvents();
        const QImage after = content->grab().toImage();
        ASSERT_EQ(before.size(), after.size());

        const QRect box(label->Left(), label->Top(), label->Width(), label->Height());
        std::vector<std::pair<std::string, QRect>> neighbours;
        for (const auto& control : window_->Controls()) {
            if (control.get() == label || control->Name() == "TabPanelMain" ||
                !control->Widget()->isVisible())
                continue;
            const QRect ink = InkBox(before, control->Widget()->geometry(), background);
            if (!ink.isEmpty()) neighbours.emplace_back(control->Name(), ink);
        }
        int outside = 0;
        std::string overNeighbour;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (after.pixel(x, y) == before.pixel(x, y)) continue;
                if (!box.contains(x, y)) ++outside;
                for (const auto& [name, ink] : neighbours) {
                    if (ink.contains(x, y) && overNeighbour.empty()) {
                        overNeighbour = name + " at " + std::to_string(x) + "," + std::to_string(y);
                    }
                }
            }
        }
        EXPECT_EQ(overNeighbour, "");
        EXPECT_EQ(outside, 0);

        // Resting the mouse on the text shows the whole of it, where it does not fit.
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        const QPoint centre = box.center();
        QWidget* under = content->childAt(centre);
        ASSERT_NE(under, nullptr);
        QHelpEvent hover(QEvent::ToolTip, under->mapFrom(content, centre),
                         content->mapToGlobal(centre));
        QApplication::sendEvent(under, &hover);
        if (c.fits) {
            EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
        } else {
            EXPECT_TRUE(QToolTip::isVisible());
            QString whole = QString::fromStdString(c.text);
            whole.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            EXPECT_EQ(QToolTip::text(), whole);
        }
        EXPECT_EQ(label->Text(), c.text);
    }
}

}  // namespace
}  // namespace zerl
