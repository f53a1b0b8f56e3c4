// Edit > Copy: the entry list of the current tab as TAB-separated text, every line ended by CR.
#include "app/MainWindowLayout.h"
#include "app/ZerlMainWindow.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"

namespace zerl {

bool ZerlMainWindow::EditCopy_Action() {
    rt::Clipboard clipboard;
    rt::Listbox* list = nullptr;
    switch (TabPanelMain()->Value()) {
        case kMacSoundFileTab:
            list = Find<rt::Listbox>("ListBoxMac");
            break;
        case kPcSoundFileTab:
            list = Find<rt::Listbox>("ListBoxPC");
            break;
        default:
            return false;
    }
    std::string text;
    for (std::int32_t r = 0; r < list->ListCount(); ++r) {
        for (std::int32_t c = 0; c < list->ColumnCount(); ++c) {
            if (c > 0) text += '\t';
            text += list->Cell(r, c);
            rt::RuntimeBackgroundTask();
        }
        text += '\r';
        rt::RuntimeBackgroundTask();
    }
    clipboard.Text = std::move(text);
    clipboard.Close();
    return false;
}

}  // namespace zerl
