#pragma once

#include <QJsonObject>
#include <QPixmap>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QWidget;
class QLabel;
class QPlainTextEdit;
class QLineEdit;
class QPushButton;
class QComboBox;
class QProgressBar;
class QTableView;
class QTabBar;
class QFrame;

namespace rt {

class Window;
class ListboxModel;
class FittedLabel;

enum class ControlKind {
    TabPanel,
    PushButton,
    StaticText,
    EditField,
    Listbox,
    PopupMenu,
    ProgressBar,
    Canvas,
    Separator
};

// One control as a window's layout creates it. Positions are window coordinates.
struct ControlRecord {
    std::string name;
    ControlKind kind = ControlKind::StaticText;
    int tabPanelIndex = 0;  // 0: on the window; n: page n of the window's tab panel
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::string text;  // caption, label text or initial field text; CR breaks lines
    int textSize = 12;
    bool bold = false;
    int textAlign = 0;  // 0 left, 1 centred, 2 right
    bool multiline = true;
    // StaticText whose text may outgrow it: it scrolls, and words too long for a line (paths)
    // break anywhere, so that all of the text can be read.
    bool scrolls = false;
    bool visible = true;
    // Tabs (TabPanel), headings (Listbox) or rows (PopupMenu).
    std::vector<std::string> items;
    int columnCount = 1;
    bool hasHeading = false;
    std::vector<int> columnWidths;  // empty: equal widths filling the list
    bool horizontalScrollBar = false;
    int value = 0;
    int maximum = 100;
    QPixmap backdrop;
};

// A record of that kind at that place on page tabPanelIndex, with its text and text size; the
// rest as above.
ControlRecord MakeControlRecord(std::string_view name, ControlKind kind, int tabPanelIndex,
                                int left, int top, int width, int height, std::string_view text,
                                int textSize);

// What every control has: a name, a place and size in window coordinates, visibility.
class RectControl {
  public:
    RectControl(Window& owner, const ControlRecord& record, QWidget* widget);
    virtual ~RectControl();
    RectControl(const RectControl&) = delete;
    RectControl& operator=(const RectControl&) = delete;

    const std::string& Name() const { return name_; }
    virtual const char* ClassName() const = 0;
    Window& Owner() const { return owner_; }
    QWidget* Widget() const { return widget_; }
    int TabPanelIndex() const { return tabPanelIndex_; }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Left, top, width and height together.
    QRect Box() const { return {left_, top_, width_, height_}; }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);

    // Shown only while its page of the tab panel is selected.
    void SetPageShown(bool shown);

    // The control's state for a scripted run's dump.
    virtual void Describe(QJsonObject& out) const;

    // Puts the widget where the control stands (see WidgetArea), as after a move.
    void Place();

  protected:
    // Where the widget goes: the control's box.
    virtual QRect WidgetArea() const { return Box(); }
    void ApplyVisibility();

  private:
    Window& owner_;
    std::string name_;
    QWidget* widget_;
    int tabPanelIndex_;
    int left_, top_, width_, height_;
    bool visible_;
    bool pageShown_ = true;
};

class PushButton : public RectControl {
  public:
    PushButton(Window& owner, const ControlRecord& record);
    const char* ClassName() const override { return "PushButton"; }
    const std::string& Caption() const { return caption_; }
    void SetAction(std::function<void()> action) { action_ = std::move(action); }
    // As a click of the user: runs the bound Action event, if any.
    void Push();
    void Describe(QJsonObject& out) const override;

  private:
    std::string caption_;
    std::function<void()> action_;
};

// A text shows within its box, clear of the controls that reach into it; a text longer than
// its box shows what fits (a scrolling one, its newest lines), and the whole of it is the
// tooltip.
class StaticText : public RectControl {
  public:
    StaticText(Window& owner, const ControlRecord& record);
    const char* ClassName() const override { return "StaticText"; }
    const std::string& Text() const { return text_; }
    void SetText(std::string_view text);
    void Describe(QJsonObject& out) const override;

  protected:
    // The box less the strip at its bottom that a text below it on the same page reaches
    // into, and the strip at its right or bottom that a button, field, pop-up, list or bar
    // reaches into.
    QRect WidgetArea() const override;

  private:
    FittedLabel* label_ = nullptr;
    QPlainTextEdit* scroller_ = nullptr;  // instead of the label when the text scrolls
    std::string text_;
};

class EditField : public RectControl {
  public:
    EditField(Window& owner, const ControlRecord& record);
    const char* ClassName() const override { return "EditField"; }
    std::string Text() const;
    void SetText(std::string_view text);
    QLineEdit* LineEdit() const { return edit_; }
    void Describe(QJsonObject& out) const override;

  private:
    QLineEdit* edit_;
};

class Listbox : public RectControl {
  public:
    static constexpr int kAlignDefault = 0;
    static constexpr int kAlignLeft = 1;
    static constexpr int kAlignCenter = 2;
    static constexpr int kAlignRight = 3;

    Listbox(Window& owner, const ControlRecord& record);
    ~Listbox() override;
    const char* ClassName() const override { return "Listbox"; }

    void DeleteAllRows();
    void AddRow(std::string_view firstCell);
    std::int32_t ListCount() const;
    std::int32_t ColumnCount() const;
    std::int32_t LastIndex() const { return ListCount() - 1; }
    std::string Cell(std::int32_t row, std::int32_t column) const;
    void SetCell(std::int32_t row, std::int32_t column, std::string_view text);
    int CellAlignment(std::int32_t row, std::int32_t column) const;
    void SetCellAlignment(std::int32_t row, std::int32_t column, int alignment);
    void Describe(QJsonObject& out) const override;

  private:
    std::unique_ptr<ListboxModel> model_;
    QTableView* view_;
    std::vector<std::string> headings_;
    bool fitColumnToText_;
};

class PopupMenu : public RectControl {
  public:
    PopupMenu(Window& owner, const ControlRecord& record);
    const char* ClassName() const override { return "PopupMenu"; }

    void DeleteAllRows();
    void AddRow(std::string_view text);
    std::int32_t ListCount() const { return static_cast<std::int32_t>(rows_.size()); }
    std::string List(std::int32_t row) const;
    std::int32_t ListIndex() const { return listIndex_; }
    // Selecting a row by code raises the Change event too, as a choice of the user does.
    void SetListIndex(std::int32_t index);
    void SetChange(std::function<void()> change) { change_ = std::move(change); }
    void Describe(QJsonObject& out) const override;

  private:
    QComboBox* combo_;
    std::vector<std::string> rows_;
    std::int32_t listIndex_ = -1;
    std::function<void()> change_;
};

class ProgressBar : public RectControl {
  public:
    ProgressBar(Window& owner, const ControlRecord& record);
    const char* ClassName() const override { return "ProgressBar"; }
    std::int32_t Value() const { return value_; }
    std::int32_t Maximum() const { return maximum_; }
    void SetValue(std::int32_t value);
    void SetMaximum(std::int32_t maximum);
    void SetVisible(bool visible) override;
    void Describe(QJsonObject& out) const override;

  private:
    void Show();
    QProgressBar* bar_;
    std::int32_t value_;
    std::int32_t maximum_;
};

class TabPanel : public RectControl {
  public:
    TabPanel(Window& owner, const ControlRecord& record);
    const char* ClassName() const override { return "TabPanel"; }
    std::int32_t Value() const { return value_; }
    void SetValue(std::int32_t value);
    const std::vector<std::string>& Tabs() const { return tabs_; }
    void Describe(QJsonObject& out) const override;

  private:
    QTabBar* tabBar_;
    QFrame* page_;
    std::vector<std::string> tabs_;
    std::int32_t value_ = 0;
};

class Canvas : public RectControl {
  public:
    Canvas(Window& owner, const ControlRecord& record);
    const char* ClassName() const override { return "Canvas"; }
};

class Separator : public RectControl {
  public:
    Separator(Window& owner, const ControlRecord& record);
    const char* ClassName() const override { return "Separator"; }
};

std::unique_ptr<RectControl> MakeControl(Window& owner, const ControlRecord& record);

}  // namespace rt
