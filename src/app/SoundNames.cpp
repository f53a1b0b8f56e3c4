// The sound names: the built-in ones when the main window opens, or those of a sound index
// file the user imports.
#include <algorithm>

#include "app/App.h"
#include "app/MainWindowLayout.h"
#include "app/OperationHelpers.h"
#include "app/SoundIndexFile.h"
#include "app/ZerlMainWindow.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"

namespace zerl {
namespace {
// The pop-up rows are "NNN - name".
constexpr std::size_t kPopupRowPrefix = 6;
}  // namespace

void ZerlMainWindow::Event_Open() {
    App& app = TheApp();
    if (app.gSoundListCount > 0) return;
    auto* popup = Find<rt::PopupMenu>("PopupMenuPlay");
    const std::int32_t rows = std::min(popup->ListCount(), kMaxSoundEntries);
    for (std::int32_t i = 0; i < rows; ++i) {
        const std::string row = popup->List(i);
        app.gSoundList[static_cast<std::size_t>(i)] =
            row.size() > kPopupRowPrefix ? row.substr(kPopupRowPrefix) : std::string();
        rt::RuntimeBackgroundTask();
    }
    app.gSoundListCount = popup->ListCount();
}

void App::ImportIndexFile() {
    rt::OpenDialog dialog;
    dialog.InitialDirectory = rt::GetFolderItem("");
    dialog.Title = "Select sound index file (a text file)";
    dialog.PromptText = "select a text file containing the list with the sound names.";
    const auto file = dialog.ShowModal();
    // A pipe, a device or a file we may not read is named; the names stay, as with a folder.
    if (!file || RefuseUnreadableInput(*file) || IsNoReadableFile(*file)) return;
    // The names held stay until the new ones are read whole: a file that is no index (a line
    // far too long for a name, no text at all) is refused and costs the user nothing.
    const SoundIndex index = ReadSoundIndexFile(file->Path(), [] { rt::RuntimeBackgroundTask(); });
    if (!index.error.empty()) {
        rt::MsgBox(index.error + " The sound names stay as they were.");
        return;
    }
    std::copy(index.names.begin(), index.names.end(), gSoundList.begin());
    gSoundListCount = static_cast<std::int32_t>(index.names.size());
}

bool ZerlMainWindow::MenuImportIndex_Action() {
    App& app = TheApp();
    app.ImportIndexFile();
    if (app.gSoundListCount <= 0) return false;
    const auto rewriteNames = [&app](rt::Listbox& list) {
        for (std::int32_t i = 0; i < list.ListCount(); ++i) {
            if (i < app.gSoundListCount) {
                list.SetCell(i, 1, app.gSoundList[static_cast<std::size_t>(i)]);
            }
            rt::RuntimeBackgroundTask();
        }
    };
    if (TabPanelMain()->Value() != kPcSoundFileTab) {
        rewriteNames(*Find<rt::Listbox>("ListBoxMac"));
        auto* popup = Find<rt::PopupMenu>("PopupMenuPlay");
        popup->DeleteAllRows();
        for (std::int32_t i = 0; i < app.gSoundListCount; ++i) {
            popup->AddRow(rt::Format(i, "000") + " - " +
                          app.gSoundList[static_cast<std::size_t>(i)]);
            rt::RuntimeBackgroundTask();
        }
    } else {
        rewriteNames(*Find<rt::Listbox>("ListBoxPC"));
    }
    return false;
}

}  // namespace zerl
