#include "runtime/gui/Dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <filesystem>

#include "runtime/FileTypes.h"
#include "runtime/gui/QtText.h"
#include "runtime/gui/Runtime.h"
#include "runtime/gui/Script.h"
#include "runtime/gui/Window.h"

namespace rt {
namespace {

// The folder that held the last answered dialog's item; empty before the first.
std::filesystem::path rememberedFolder;
std::optional<FolderItem> lastDialogFolder;

// The folder an item lies in; a folder's path may end with a separator.
std::filesystem::path FolderHolding(const std::filesystem::path& item) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(item, error).lexically_normal();
    if (error) return {};
    if (!absolute.has_filename()) absolute = absolute.parent_path();
    return absolute.parent_path();
}

// The name filters of a dialog: every file where the filter offers every file, else the
// extensions of its types.
QStringList NameFilters(std::string_view filter) {
    if (FilterOffersEveryFile(filter)) return {QStringLiteral("All files (*)")};
    QStringList patterns;
    for (const auto& type : FileTypesOfFilter(filter)) {
        if (!type.extension.empty()) patterns << QStringLiteral("*") + Q(type.extension);
    }
    if (patterns.isEmpty()) return {QStringLiteral("All files (*)")};
    return {patterns.join(' ')};
}

void AddPrompt(QFileDialog& dialog, const std::string& prompt) {
    if (prompt.empty()) return;
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    auto* label = new QLabel(Q(prompt), &dialog);
    label->setWordWrap(true);
    if (grid) {
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

// What the user types into the name field is the answer. QFileDialog takes a row selected in
// its list over the typed text, and while the user types it selects the row that the text so far
// names (the folder "in" at "/w/in"). It drops that row when the text moves on, and leaves the
// field alone when rows get selected, only while the field holds the application's focus; keys
// can reach the field while the application counts another window as active. The row typed on
// the way then stays selected, or its name replaces the text, and the dialog goes into that
// folder instead of taking the typed path. So typing selects no rows here (a Qt without that slot
// keeps its own selecting), and every edit of the text drops the selected rows that it does not
// name; a row chosen in the list still puts its name into the field.
void KeepSelectionToTypedName(QFileDialog& dialog) {
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!name || !list || !list->selectionModel()) return;
    QObject::disconnect(name, SIGNAL(textChanged(QString)), &dialog,
                        SLOT(_q_autoCompleteFileName(QString)));
    QObject::connect(name, &QLineEdit::textEdited, &dialog, [&dialog, list](const QString& text) {
        if (text.contains(QLatin1Char('"'))) return;  // several quoted names: not ours to judge
        const QString typed = QDir::cleanPath(dialog.directory().absoluteFilePath(text));
        QItemSelectionModel* selection = list->selectionModel();
        for (const QModelIndex& row : selection->selectedRows()) {
            const QString path = row.data(QFileSystemModel::FilePathRole).toString();
            if (QDir::cleanPath(path) != typed) {
                selection->select(row, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
            }
        }
    });
}

}  // namespace

FolderItem DefaultDialogFolder() {
    std::error_code error;
    if (!rememberedFolder.empty() && std::filesystem::is_directory(rememberedFolder, error)) {
        return FolderItem(rememberedFolder);
    }
    return FolderItem(std::filesystem::current_path(error));
}

std::optional<FolderItem> LastDialogFolder() {
    return lastDialogFolder;
}

QWidget* DialogParent() {
    // A modal dialog that is up stands in front of every window.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
        return modal;
    }
    // Right after a dialog closes the window system may not yet have made the window behind it
    // active again: the window last in front stands in for the active one.
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) {
        return active;
    }
    if (Window* front = Window::Frontmost()) return front->HostWidget();
    return nullptr;
}

std::optional<FolderItem> FolderItemDialog::ShowModal() {
    const FolderItem startFolder = InitialDirectory ? *InitialDirectory : DefaultDialogFolder();
    lastDialogFolder = startFolder;
    std::optional<FolderItem> chosen =
        ScriptActive() ? TakeScriptDialogAnswer(kind_, Title) : ShowOnScreen(startFolder);
    if (chosen) {
        if (auto folder = FolderHolding(chosen->Path()); !folder.empty()) {
            rememberedFolder = std::move(folder);
        }
    }
    return chosen;
}

std::optional<FolderItem> FolderItemDialog::ShowOnScreen(const FolderItem& startFolder) const {
    QFileDialog dialog(DialogParent(), Q(Title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setDirectory(Q(startFolder.Path().string()));
    switch (kind_) {
        case DialogKind::Open:
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setNameFilters(NameFilters(Filter));
            break;
        case DialogKind::Save:
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.selectFile(Q(SuggestedFileName));
            break;
        case DialogKind::Folder:
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly, true);
            break;
    }
    if (!ActionButtonCaption.empty())
        dialog.setLabelText(QFileDialog::Accept, Q(ActionButtonCaption));
    AddPrompt(dialog, PromptText);
    KeepSelectionToTypedName(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return FolderItem(dialog.selectedFiles().front().toStdString());
}

std::optional<FolderItem> GetOpenFolderItem(std::string_view filter) {
    OpenDialog dialog;
    dialog.Filter = std::string(filter);
    return dialog.ShowModal();
}

void MsgBox(std::string_view text) {
    if (ScriptActive()) {
        TranscriptLine("msgbox " + std::string(text));
        return;
    }
    QString shown = Q(text);
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(DialogParent());
    box.setText(shown);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void Clipboard::Close() {
    QApplication::clipboard()->setText(Q(Text));
}

std::string Clipboard::Current() {
    return QApplication::clipboard()->text().toStdString();
}

}  // namespace rt
