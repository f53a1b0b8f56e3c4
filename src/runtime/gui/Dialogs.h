#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/FolderItem.h"

class QWidget;

namespace rt {

enum class DialogKind { Open, Save, Folder };

// The open, save and folder dialogs: ShowModal gives the chosen item, nothing when the user
// cancels. Under a scripted run the answer comes from the script's queue. A dialog without an
// InitialDirectory opens in DefaultDialogFolder(), as the desktop's own dialogs do.
class FolderItemDialog {
  public:
    virtual ~FolderItemDialog() = default;
    std::string Title;
    std::string PromptText;
    std::string Filter;  // file type names joined by ";"
    std::string ActionButtonCaption;
    std::string SuggestedFileName;
    std::optional<FolderItem> InitialDirectory;

    std::optional<FolderItem> ShowModal();

  protected:
    explicit FolderItemDialog(DialogKind kind) : kind_(kind) {}

  private:
    std::optional<FolderItem> ShowOnScreen(const FolderItem& startFolder) const;

    DialogKind kind_;
};

class OpenDialog : public FolderItemDialog {
  public:
    OpenDialog() : FolderItemDialog(DialogKind::Open) {}
};

class SaveAsDialog : public FolderItemDialog {
  public:
    SaveAsDialog() : FolderItemDialog(DialogKind::Save) {}
};

class SelectFolderDialog : public FolderItemDialog {
  public:
    SelectFolderDialog() : FolderItemDialog(DialogKind::Folder) {}
};

// Where a dialog without an InitialDirectory opens: the folder that holds the item the last
// answered dialog gave (a cancelled one changes nothing); the working folder before any, or when
// that folder is gone.
FolderItem DefaultDialogFolder();
// The folder the last dialog shown opened in; nothing before the first.
std::optional<FolderItem> LastDialogFolder();

// What a modal dialog or message box stands over: the program's window in front (a dialog
// window when it is in front, else the main window); nullptr when no window is open.
QWidget* DialogParent();

// An open dialog with just a filter.
std::optional<FolderItem> GetOpenFolderItem(std::string_view filter);

// A modal message with an OK button.
void MsgBox(std::string_view text);

// The text clipboard; the text reaches the system when the object is closed.
class Clipboard {
  public:
    std::string Text;
    void Close();
    // What the system clipboard holds now.
    static std::string Current();
};

}  // namespace rt
