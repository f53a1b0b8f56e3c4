// The list and progress routines of the "Mac sound file" tab, shared by the translation into the
// fork pair and the two rebuilds of a Mac sound file.
#include "app/App.h"
#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "macpc/PcSoundFile.h"
#include "runtime/Text.h"
#include "runtime/gui/Runtime.h"

namespace zerl {

void ZerlMainWindow::AddMacSoundRow(std::int32_t entry, std::int32_t offset, std::int32_t size) {
    auto* list = Find<rt::Listbox>("ListBoxMac");
    list->AddRow(rt::Str(entry));
    const std::int32_t row = list->ListCount() - 1;
    list->SetCell(row, 0, MakeEntryNumber(entry));
    list->SetCell(row, 1, GetSoundName(entry));
    list->SetCell(row, 2, rt::Hex(offset) + "h");
    list->SetCell(row, 3, rt::Format(static_cast<double>(size), "##########"));
    list->SetCellAlignment(row, 2, rt::Listbox::kAlignRight);
    rt::RuntimeBackgroundTask();
    list->SetCellAlignment(row, 3, rt::Listbox::kAlignRight);
    rt::RuntimeBackgroundTask();
}

void ZerlMainWindow::ShowMacEntryProgress(std::int32_t entry, std::int32_t count,
                                          std::int32_t size) {
    Find<rt::ProgressBar>("ProgressBar1")->SetValue(SetProgressPercent(entry, count));
    Find<rt::StaticText>("StaticText4")
        ->SetText("entry #" + rt::Str(entry) + ", size " + rt::Str(size) + " bytes.");
}

}  // namespace zerl
