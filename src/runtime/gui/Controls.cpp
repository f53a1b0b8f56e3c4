#include "runtime/gui/Controls.h"

#include <QAbstractTableModel>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>

#include "runtime/gui/QtText.h"
#include "runtime/gui/Runtime.h"
#include "runtime/gui/Window.h"

namespace rt {
namespace {

// Texts break lines at CR, as the program writes them.
QString Displayed(std::string_view text) {
    QString shown = Q(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QFont FontOf(const ControlRecord& record) {
    QFont font;
    // Sizes are the classic Mac's points at 72 dpi, that is pixels.
    font.setPixelSize(std::max(8, record.textSize));
    font.setBold(record.bold);
    return font;
}

Qt::Alignment AlignmentOf(int textAlign) {
    switch (textAlign) {
        case 1:
            return Qt::AlignHCenter;
        case 2:
            return Qt::AlignRight;
        default:
            return Qt::AlignLeft;
    }
}

// Every control lives in its window's content area.
QWidget* Prepared(QWidget* widget, Window& owner, const ControlRecord& record) {
    widget->setParent(owner.ContentWidget());
    widget->setFont(FontOf(record));
    widget->setObjectName(Q(record.name));
    return widget;
}

// QProgressBar repaints at once for every value that moves it by a chunk, and on X sends the
// pixels to the server each time; even a value that moves nothing costs it a round of style
// metrics. Operations step their bar once per entry. This one takes the newest value on the
// next pass of the event loop (RuntimeBackgroundTask runs one twenty times a second while an
// operation works), with its repainting held back so that it is painted in that pass with the
// window's other changes.
class SteppedProgressBar : public QProgressBar {
  public:
    void Show(int maximum, int value) {
        maximum_ = maximum;
        value_ = value;
        if (!isVisible()) {
            Apply();  // nothing to paint: up to date before it shows
            return;
        }
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            Apply();
        });
    }

  private:
    void Apply() {
        setUpdatesEnabled(false);
        setRange(0, maximum_);
        setValue(value_);
        setUpdatesEnabled(true);  // asks for the paint of this pass
    }

    int maximum_ = 1;
    int value_ = 0;
    bool pending_ = false;
};

// Paints a list cell as the style's item delegate does a cell of one line of plain text,
// without its general machinery (icons, check boxes, line breaking: a text layout or three per
// cell). The row a user chose, the cell with the focus and a text of several lines keep the
// style's own painting.
class CellPainter : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus) ||
            text.contains(QLatin1Char('\n'))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        if (text.isEmpty()) return;
        const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        const int margin =
            style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
        const QRect box = option.rect.adjusted(margin, 0, -margin, 0);
        QPalette::ColorGroup group =
            option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active)) {
            group = QPalette::Inactive;
        }
        const QString line = option.fontMetrics.horizontalAdvance(text) > box.width()
                                 ? option.fontMetrics.elidedText(text, Qt::ElideRight, box.width())
                                 : text;
        painter->save();
        painter->setFont(option.font);
        painter->setPen(option.palette.color(group, QPalette::Text));
        painter->drawText(box, static_cast<int>(alignment) | Qt::TextSingleLine, line);
        painter->restore();
    }
};

}  // namespace

ControlRecord MakeControlRecord(std::string_view name, ControlKind kind, int tabPanelIndex,
                                int left, int top, int width, int height, std::string_view text,
                                int textSize) {
    ControlRecord record;
    record.name = std::string(name);
    record.kind = kind;
    record.tabPanelIndex = tabPanelIndex;
    record.left = left;
    record.top = top;
    record.width = width;
    record.height = height;
    record.text = std::string(text);
    record.textSize = textSize;
    return record;
}

// ---- RectControl ----

RectControl::RectControl(Window& owner, const ControlRecord& record, QWidget* widget)
    : owner_(owner),
      name_(record.name),
      widget_(widget),
      tabPanelIndex_(record.tabPanelIndex),
      left_(record.left),
      top_(record.top),
      width_(record.width),
      height_(record.height),
      visible_(record.visible) {
    Place();
    ApplyVisibility();
}

RectControl::~RectControl() = default;

void RectControl::Place() {
    widget_->setGeometry(WidgetArea());
}

void RectControl::ApplyVisibility() {
    widget_->setVisible(visible_ && pageShown_);
}

void RectControl::SetLeft(int left) {
    left_ = left;
    Place();
}
void RectControl::SetTop(int top) {
    top_ = top;
    Place();
}
void RectControl::SetWidth(int width) {
    width_ = width;
    Place();
}
void RectControl::SetHeight(int height) {
    height_ = height;
    Place();
}

void RectControl::SetVisible(bool visible) {
    visible_ = visible;
    ApplyVisibility();
}

void RectControl::SetPageShown(bool shown) {
    pageShown_ = shown;
    ApplyVisibility();
}

bool RectControl::Enabled() const {
    return widget_->isEnabled();
}
void RectControl::SetEnabled(bool enabled) {
    widget_->setEnabled(enabled);
}

void RectControl::Describe(QJsonObject& out) const {
    out["name"] = Q(name_);
    out["class"] = ClassName();
    out["left"] = left_;
    out["top"] = top_;
    out["width"] = width_;
    out["height"] = height_;
    out["visible"] = visible_;
    out["enabled"] = Enabled();
}

// ---- PushButton ----

PushButton::PushButton(Window& owner, const ControlRecord& record)
    : RectControl(owner, record, Prepared(new QPushButton(Q(record.text)), owner, record)),
      caption_(record.text) {
    QObject::connect(static_cast<QPushButton*>(Widget()), &QPushButton::clicked,
                     [this] { Push(); });
}

void PushButton::Push() {
    if (action_) RunHandler(action_);
}

void PushButton::Describe(QJsonObject& out) const {
    RectControl::Describe(out);
    out["text"] = Q(caption_);
}

// ---- StaticText ----

namespace {

// A tooltip shows a text that looks like markup as markup; ours are plain.
QString PlainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

// One line of a label's text, where the label's own layout puts it.
struct TextLine {
    QString text;
    int top;
    int bottom;
};

// The lines of a text as a label lays it out: broken at CR, and when it wraps, at the width
// given, where a word too long for a line (a path) breaks anywhere.
std::vector<TextLine> LaidOutLines(const QString& text, const QFont& font, bool wraps, int width) {
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    QTextOption option;
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    document.setPlainText(text);
    document.setTextWidth(wraps ? width : -1);
    std::vector<TextLine> lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const qreal blockTop = document.documentLayout()->blockBoundingRect(block).top();
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            QString lineText = block.text().mid(line.textStart(), line.textLength());
            while (lineText.endsWith(QLatin1Char(' '))) lineText.chop(1);
            lines.push_back({lineText, qRound(blockTop + line.y()),
                             qRound(blockTop + line.y() + line.height())});
        }
    }
    return lines;
}

// Controls that paint a body of their own, which a text must not run into.
bool HasBody(const RectControl& control) {
    return dynamic_cast<const PushButton*>(&control) || dynamic_cast<const EditField*>(&control) ||
           dynamic_cast<const PopupMenu*>(&control) || dynamic_cast<const Listbox*>(&control) ||
           dynamic_cast<const ProgressBar*>(&control);
}

int Area(const QRect& rect) {
    return rect.isEmpty() ? 0 : rect.width() * rect.height();
}

}  // namespace

// A label that shows its text in whole lines, as many as its height holds. A text that does
// not fit ends its last line with an ellipsis, and the whole of it is the tooltip.
//
// The lines are laid out when they are painted or the tooltip is asked for, not when the text
// is set: an operation sets a status text once per entry, hundreds of times between two paints,
// and laying each out would cost more than the operation's own work.
class FittedLabel : public QLabel {
  public:
    explicit FittedLabel(bool multiline) : multiline_(multiline) { setTextFormat(Qt::PlainText); }

    void SetWholeText(const QString& text) {
        setText(text);
        Outdate();
    }

  protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) Fit();
        return QLabel::event(event);
    }
    void paintEvent(QPaintEvent*) override {
        Fit();
        QPainter painter(this);
        for (const TextLine& line : lines_) {
            style()->drawItemText(&painter, QRect(0, line.top, width(), line.bottom - line.top),
                                  static_cast<int>(alignment()) | Qt::TextSingleLine, palette(),
                                  isEnabled(), line.text, foregroundRole());
        }
    }
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Outdate();
    }
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange) Outdate();
    }

  private:
    void Outdate() {
        fitted_ = false;
        update();
    }

    void Fit() {
        if (fitted_) return;
        fitted_ = true;
        std::vector<TextLine> lines = LaidOutLines(text(), font(), multiline_, width());
        while (lines.size() > 1 && lines.back().text.isEmpty()) lines.pop_back();
        // The first line shows even in a box too low for it.
        std::size_t room = 1;
        while (room < lines.size() && lines[room].bottom <= height()) ++room;
        bool whole = room == lines.size();
        if (!whole) {
            // The last line shown runs on into the rest of the text, up to the ellipsis.
            QStringList rest;
            for (std::size_t i = room - 1; i < lines.size(); ++i) rest << lines[i].text;
            lines.resize(room);
            lines.back().text = rest.join(QLatin1Char(' '));
        }
        const QFontMetrics metrics = fontMetrics();
        for (TextLine& line : lines) {
            if (metrics.horizontalAdvance(line.text) <= width()) continue;
            line.text = metrics.elidedText(line.text, Qt::ElideRight, width());
            whole = false;
        }
        lines_ = std::move(lines);
        setToolTip(whole ? QString() : PlainToolTip(text()));
    }

    bool multiline_;
    bool fitted_ = false;
    std::vector<TextLine> lines_;
};

namespace {
QWidget* StaticTextWidget(const ControlRecord& record) {
    if (!record.scrolls) {
        auto* label = new FittedLabel(record.multiline);
        label->setAlignment(AlignmentOf(record.textAlign) | Qt::AlignTop);
        return label;
    }
    // Looks like a label: no frame, no background of its own, no caret; its text selectable.
    auto* text = new QPlainTextEdit();
    text->setReadOnly(true);
    text->setFocusPolicy(Qt::ClickFocus);  // a label: Tab passes it by
    text->setFrameShape(QFrame::NoFrame);
    text->viewport()->setAutoFillBackground(false);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    text->document()->setDocumentMargin(0);
    // What has to be scrolled to can also be read at once, as the tooltip.
    QObject::connect(
        text->verticalScrollBar(), &QScrollBar::rangeChanged, text, [text](int, int maximum) {
            text->setToolTip(maximum > 0 ? PlainToolTip(text->toPlainText()) : QString());
        });
    return text;
}
}  // namespace

StaticText::StaticText(Window& owner, const ControlRecord& record)
    : RectControl(owner, record, Prepared(StaticTextWidget(record), owner, record)),
      label_(dynamic_cast<FittedLabel*>(Widget())),
      scroller_(qobject_cast<QPlainTextEdit*>(Widget())) {
    Place();
    SetText(record.text);
}

void StaticText::SetText(std::string_view text) {
    text_ = std::string(text);
    if (label_) {
        label_->SetWholeText(Displayed(text_));
        return;
    }
    scroller_->setPlainText(Displayed(text_));
    // The newest lines are the ones to see.
    QScrollBar* scrollBar = scroller_->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
    scroller_->setToolTip(scrollBar->maximum() > 0 ? PlainToolTip(scroller_->toPlainText())
                                                   : QString());
}

QRect StaticText::WidgetArea() const {
    QRect area = Box();
    for (const auto& other : Owner().Controls()) {
        const bool text = dynamic_cast<const StaticText*>(other.get()) != nullptr;
        if (other.get() == this || other->TabPanelIndex() != TabPanelIndex() ||
            !(text || HasBody(*other)))
            continue;
        const QRect overlap = area.intersected(other->Box());
        if (overlap.isEmpty()) continue;
        // A text stops above another text below it. A button, field, pop-up, list or bar it
        // keeps clear of by stopping above it or short of its left edge, whichever leaves more
        // room.
        const QRect shorter(area.left(), area.top(), area.width(), overlap.top() - area.top());
        const QRect narrower(area.left(), area.top(), overlap.left() - area.left(), area.height());
        const QRect kept = !text && Area(narrower) >= Area(shorter) ? narrower : shorter;
        if (Area(kept) > 0) area = kept;
    }
    return area;
}

void StaticText::Describe(QJsonObject& out) const {
    RectControl::Describe(out);
    out["text"] = Q(text_);
}

// ---- EditField ----

EditField::EditField(Window& owner, const ControlRecord& record)
    : RectControl(owner, record, Prepared(new QLineEdit(Q(record.text)), owner, record)),
      edit_(static_cast<QLineEdit*>(Widget())) {
    edit_->setAlignment(AlignmentOf(record.textAlign) | Qt::AlignVCenter);
}

std::string EditField::Text() const {
    return edit_->text().toStdString();
}
void EditField::SetText(std::string_view text) {
    edit_->setText(Q(text));
}

void EditField::Describe(QJsonObject& out) const {
    RectControl::Describe(out);
    out["text"] = edit_->text();
}

// ---- Listbox ----

// The rows of a list box, kept as the program wrote them. Operations add a row and set its
// cells one call at a time, hundreds of rows in a go; the view hears of new and changed rows
// once per pass of the event loop (RuntimeBackgroundTask runs one twenty times a second while
// an operation works), so it lays out, scrolls and paints once per pass instead of once per
// call, and shows every row as it comes.
class ListboxModel : public QAbstractTableModel {
  public:
    ListboxModel(int columns, std::vector<std::string> headings)
        : columns_(columns), headings_(std::move(headings)) {}

    // What the view knows of: the rows it has been told about.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : told_; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : columns_;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= told_) return {};
        if (role == Qt::DisplayRole) return Displayed(Cell(index.row(), index.column()));
        if (role == Qt::TextAlignmentRole) {
            const int alignment = Alignment(index.row(), index.column());
            const Qt::Alignment horizontal = alignment == Listbox::kAlignRight    ? Qt::AlignRight
                                             : alignment == Listbox::kAlignCenter ? Qt::AlignHCenter
                                                                                  : Qt::AlignLeft;
            return QVariant::fromValue(horizontal | Qt::AlignVCenter);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole &&
            static_cast<std::size_t>(section) < headings_.size()) {
            return Q(headings_[static_cast<std::size_t>(section)]);
        }
        return {};
    }

    void Clear() {
        beginResetModel();
        cells_.clear();
        alignments_.clear();
        rows_ = 0;
        told_ = 0;
        changedFirst_ = -1;
        endResetModel();
    }
    void Append(std::string_view first) {
        cells_.resize(cells_.size() + static_cast<std::size_t>(columns_));
        alignments_.resize(cells_.size(), Listbox::kAlignDefault);
        cells_[At(rows_, 0)] = std::string(first);
        ++rows_;
        TellLater();
    }
    // Every row the program added, told to the view or not yet.
    std::int32_t Rows() const { return rows_; }
    bool Valid(std::int32_t row, std::int32_t column) const {
        return row >= 0 && column >= 0 && row < rows_ && column < columns_;
    }
    const std::string& Cell(std::int32_t row, std::int32_t column) const {
        return cells_[At(row, column)];
    }
    void SetCell(std::int32_t row, std::int32_t column, std::string_view text) {
        cells_[At(row, column)] = std::string(text);
        Changed(row);
    }
    int Alignment(std::int32_t row, std::int32_t column) const {
        return alignments_[At(row, column)];
    }
    void SetAlignment(std::int32_t row, std::int32_t column, int alignment) {
        alignments_[At(row, column)] = alignment;
        Changed(row);
    }
    int Columns() const { return columns_; }

  private:
    std::size_t At(std::int32_t row, std::int32_t column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column);
    }
    void Changed(std::int32_t row) {
        if (row >= told_) return;  // the view gets the row with its cells as they are then
        if (changedFirst_ < 0) {
            changedFirst_ = changedLast_ = row;
        } else {
            changedFirst_ = std::min(changedFirst_, row);
            changedLast_ = std::max(changedLast_, row);
        }
        TellLater();
    }
    void TellLater() {
        if (tellPending_) return;
        tellPending_ = true;
        QTimer::singleShot(0, this, [this] {
            tellPending_ = false;
            Tell();
        });
    }
    void Tell() {
        if (changedFirst_ >= 0) {
            const int last = std::min(changedLast_, told_ - 1);
            if (changedFirst_ <= last) {
                emit dataChanged(index(changedFirst_, 0), index(last, columns_ - 1),
                                 {Qt::DisplayRole, Qt::TextAlignmentRole});
            }
            changedFirst_ = -1;
        }
        if (told_ < rows_) {
            beginInsertRows({}, told_, rows_ - 1);
            told_ = rows_;
            endInsertRows();
        }
    }

    int columns_;
    std::vector<std::string> headings_;
    // Row after row, columns_ to a row.
    std::vector<std::string> cells_;
    std::vector<int> alignments_;
    std::int32_t rows_ = 0;
    std::int32_t told_ = 0;
    std::int32_t changedFirst_ = -1;  // -1: no told row changed since the view last heard
    std::int32_t changedLast_ = -1;
    bool tellPending_ = false;
};

Listbox::Listbox(Window& owner, const ControlRecord& record)
    : RectControl(owner, record, Prepared(new QTableView(), owner, record)),
      model_(std::make_unique<ListboxModel>(
          std::max(1, record.columnCount),
          record.hasHeading ? record.items : std::vector<std::string>{})),
      view_(static_cast<QTableView*>(Widget())),
      headings_(record.hasHeading ? record.items : std::vector<std::string>{}),
      fitColumnToText_(record.columnCount <= 1 && record.horizontalScrollBar) {
    view_->setModel(model_.get());
    view_->setItemDelegate(new CellPainter(view_));
    // New rows come in once per pass of the event loop. Laid out at once, with the scroll bars
    // they need shown at once too, they are painted once in that pass, not once before the
    // view's own delayed layout and its queued showing of scroll bars and again after them.
    QObject::connect(model_.get(), &QAbstractItemModel::rowsInserted, view_, [view = view_] {
        view->doItemsLayout();
        QEvent layout(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(view, &layout);
    });
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next control, as everywhere; the arrow keys move within the list.
    view_->setTabKeyNavigation(false);
    view_->setShowGrid(false);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(QFontMetrics(view_->font()).height() + 3);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // By pixel: a list of one long column scrolls to the end of its texts.
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setHorizontalScrollBarPolicy(record.horizontalScrollBar ? Qt::ScrollBarAsNeeded
                                                                   : Qt::ScrollBarAlwaysOff);
    QHeaderView* header = view_->horizontalHeader();
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setVisible(record.hasHeading);
    if (!record.columnWidths.empty()) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        for (std::size_t c = 0; c < record.columnWidths.size(); ++c) {
            header->resizeSection(static_cast<int>(c), record.columnWidths[c]);
        }
    } else if (fitColumnToText_) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->resizeSection(0, record.width - 4);
    } else {
        header->setSectionResizeMode(QHeaderView::Stretch);
    }
}

Listbox::~Listbox() {
    view_->setModel(nullptr);
}

void Listbox::DeleteAllRows() {
    model_->Clear();
    if (fitColumnToText_) view_->horizontalHeader()->resizeSection(0, Width() - 4);
}

void Listbox::AddRow(std::string_view firstCell) {
    model_->Append(firstCell);
    if (fitColumnToText_) {
        // One long column: as wide as its longest text, so the scroll bar reaches it all.
        const int needed = QFontMetrics(view_->font()).horizontalAdvance(Displayed(firstCell)) + 12;
        QHeaderView* header = view_->horizontalHeader();
        if (needed > header->sectionSize(0)) header->resizeSection(0, needed);
    }
}

std::int32_t Listbox::ListCount() const {
    return model_->Rows();
}
std::int32_t Listbox::ColumnCount() const {
    return model_->Columns();
}

std::string Listbox::Cell(std::int32_t row, std::int32_t column) const {
    return model_->Valid(row, column) ? model_->Cell(row, column) : std::string();
}

void Listbox::SetCell(std::int32_t row, std::int32_t column, std::string_view text) {
    if (model_->Valid(row, column)) model_->SetCell(row, column, text);
}

int Listbox::CellAlignment(std::int32_t row, std::int32_t column) const {
    return model_->Valid(row, column) ? model_->Alignment(row, column) : kAlignDefault;
}

void Listbox::SetCellAlignment(std::int32_t row, std::int32_t column, int alignment) {
    if (model_->Valid(row, column)) model_->SetAlignment(row, column, alignment);
}

void Listbox::Describe(QJsonObject& out) const {
    RectControl::Describe(out);
    QJsonArray headings;
    for (const auto& heading : headings_) headings.append(Q(heading));
    out["headings"] = headings;
    QJsonArray rows;
    QJsonArray alignments;
    for (std::int32_t r = 0; r < ListCount(); ++r) {
        QJsonArray row;
        QJsonArray rowAlignments;
        for (std::int32_t c = 0; c < ColumnCount(); ++c) {
            row.append(Q(model_->Cell(r, c)));
            rowAlignments.append(model_->Alignment(r, c));
        }
        rows.append(row);
        alignments.append(rowAlignments);
    }
    out["rows"] = rows;
    out["alignments"] = alignments;
}

// ---- PopupMenu ----

PopupMenu::PopupMenu(Window& owner, const ControlRecord& record)
    : RectControl(owner, record, Prepared(new QComboBox(), owner, record)),
      combo_(static_cast<QComboBox*>(Widget())) {
    combo_->setMaxVisibleItems(24);
    for (const auto& row : record.items) AddRow(row);
    combo_->setCurrentIndex(-1);
    QObject::connect(combo_, &QComboBox::activated,
                     [this](int index) { SetListIndex(static_cast<std::int32_t>(index)); });
}

void PopupMenu::DeleteAllRows() {
    rows_.clear();
    combo_->clear();
    listIndex_ = -1;
}

void PopupMenu::AddRow(std::string_view text) {
    rows_.emplace_back(text);
    combo_->addItem(Q(text));
    if (listIndex_ < 0) combo_->setCurrentIndex(-1);
}

std::string PopupMenu::List(std::int32_t row) const {
    return row >= 0 && static_cast<std::size_t>(row) < rows_.size()
               ? rows_[static_cast<std::size_t>(row)]
               : std::string();
}

void PopupMenu::SetListIndex(std::int32_t index) {
    if (index < -1 || index >= ListCount()) return;
    listIndex_ = index;
    combo_->setCurrentIndex(static_cast<int>(index));
    if (change_) RunHandler(change_);
}

void PopupMenu::Describe(QJsonObject& out) const {
    RectControl::Describe(out);
    QJsonArray rows;
    for (const auto& row : rows_) rows.append(Q(row));
    out["rows"] = rows;
    out["listIndex"] = listIndex_;
}

// ---- ProgressBar ----

ProgressBar::ProgressBar(Window& owner, const ControlRecord& record)
    : RectControl(owner, record, Prepared(new SteppedProgressBar(), owner, record)),
      bar_(static_cast<QProgressBar*>(Widget())),
      value_(record.value),
      maximum_(record.maximum) {
    bar_->setTextVisible(false);
    Show();
}

void ProgressBar::Show() {
    // A bar with nothing to count shows empty rather than busy.
    const int maximum = std::max(1, maximum_);
    static_cast<SteppedProgressBar*>(bar_)->Show(maximum, std::clamp(value_, 0, maximum));
}

void ProgressBar::SetValue(std::int32_t value) {
    if (value == value_) return;
    value_ = value;
    Show();
    TranscriptLine("progress " + Name() + " value " + std::to_string(value));
}

void ProgressBar::SetMaximum(std::int32_t maximum) {
    if (maximum == maximum_) return;
    maximum_ = maximum;
    Show();
    TranscriptLine("progress " + Name() + " maximum " + std::to_string(maximum));
}

void ProgressBar::SetVisible(bool visible) {
    if (visible == Visible()) return;
    RectControl::SetVisible(visible);
    TranscriptLine("progress " + Name() + (visible ? " visible" : " hidden"));
}

void ProgressBar::Describe(QJsonObject& out) const {
    RectControl::Describe(out);
    out["value"] = value_;
    out["maximum"] = maximum_;
}

// ---- TabPanel ----

namespace {
// Tells a tab chosen with the mouse from one chosen with the arrow keys: the style picks the
// tab on the press or on the release of the button.
class ClickableTabBar : public QTabBar {
  public:
    explicit ClickableTabBar(QWidget* parent) : QTabBar(parent) {}
    std::function<void()> chosenByClick;

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        Click([&] { QTabBar::mousePressEvent(event); });
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        Click([&] { QTabBar::mouseReleaseEvent(event); });
    }

  private:
    template <class Handler>
    void Click(Handler handle) {
        const int before = currentIndex();
        handle();
        if (currentIndex() != before && chosenByClick) chosenByClick();
    }
};
}  // namespace

TabPanel::TabPanel(Window& owner, const ControlRecord& record)
    : RectControl(owner, record, Prepared(new QWidget(), owner, record)), tabs_(record.items) {
    auto* tabBar = new ClickableTabBar(Widget());
    // A click puts the user on the page chosen, wherever the focus was (on the tabs themselves,
    // as after the start); the arrow keys leave it on the tabs, to go on along them.
    tabBar->chosenByClick = [this] { Owner().FocusPage(value_ + 1); };
    tabBar_ = tabBar;
    tabBar_->setFont(Widget()->font());
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    tabBar_->setUsesScrollButtons(false);
    tabBar_->setElideMode(Qt::ElideNone);
    // Four tabs have to fit the layout's 400 pixels.
    tabBar_->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 9px; }"));
    for (const auto& tab : tabs_) tabBar_->addTab(Q(tab));
    Widget()->setFocusProxy(tabBar_);
    page_ = new QFrame(Widget());
    page_->setFrameShape(QFrame::StyledPanel);
    page_->lower();
    auto layoutPage = [this] {
        const int barHeight = tabBar_->sizeHint().height();
        const int barWidth = std::min(Width(), tabBar_->sizeHint().width());
        tabBar_->setGeometry((Width() - barWidth) / 2, 0, barWidth, barHeight);
        page_->setGeometry(0, barHeight / 2, Width(), Height() - barHeight / 2);
    };
    layoutPage();
    class Relayout : public QObject {
      public:
        Relayout(QObject* parent, std::function<void()> relayout)
            : QObject(parent), relayout_(std::move(relayout)) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Resize) relayout_();
            return false;
        }

      private:
        std::function<void()> relayout_;
    };
    Widget()->installEventFilter(new Relayout(Widget(), layoutPage));
    QObject::connect(tabBar_, &QTabBar::currentChanged, [this](int index) {
        if (index >= 0 && index != value_) SetValue(index);
    });
}

void TabPanel::SetValue(std::int32_t value) {
    if (value < 0 || static_cast<std::size_t>(value) >= tabs_.size()) return;
    value_ = value;
    if (tabBar_->currentIndex() != value) tabBar_->setCurrentIndex(value);
    Owner().ShowPage(value + 1);
}

void TabPanel::Describe(QJsonObject& out) const {
    RectControl::Describe(out);
    QJsonArray tabs;
    for (const auto& tab : tabs_) tabs.append(Q(tab));
    out["tabs"] = tabs;
    out["value"] = value_;
}

// ---- Canvas and Separator ----

Canvas::Canvas(Window& owner, const ControlRecord& record)
    : RectControl(owner, record, Prepared(new QLabel(), owner, record)) {
    auto* label = static_cast<QLabel*>(Widget());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (!record.backdrop.isNull()) label->setPixmap(record.backdrop);
}

Separator::Separator(Window& owner, const ControlRecord& record)
    : RectControl(owner, record, Prepared(new QFrame(), owner, record)) {
    auto* line = static_cast<QFrame*>(Widget());
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
}

std::unique_ptr<RectControl> MakeControl(Window& owner, const ControlRecord& record) {
    switch (record.kind) {
        case ControlKind::TabPanel:
            return std::make_unique<TabPanel>(owner, record);
        case ControlKind::PushButton:
            return std::make_unique<PushButton>(owner, record);
        case ControlKind::StaticText:
            return std::make_unique<StaticText>(owner, record);
        case ControlKind::EditField:
            return std::make_unique<EditField>(owner, record);
        case ControlKind::Listbox:
            return std::make_unique<Listbox>(owner, record);
        case ControlKind::PopupMenu:
            return std::make_unique<PopupMenu>(owner, record);
        case ControlKind::ProgressBar:
            return std::make_unique<ProgressBar>(owner, record);
        case ControlKind::Canvas:
            return std::make_unique<Canvas>(owner, record);
        case ControlKind::Separator:
            return std::make_unique<Separator>(owner, record);
    }
    return nullptr;
}

}  // namespace rt
