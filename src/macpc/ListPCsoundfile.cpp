// Asking for a PC sound file and listing its records in ListBoxPC: the first step of every
// operation that reads a PC sound file. The file itself is read by ReadPcSoundSet.
#include "app/App.h"
#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"

namespace zerl {

PcSoundFileListing ZerlMainWindow::ListPCsoundfile() {
    PcSoundFileListing listing;
    auto input = OpenOperationInput(true);
    if (!input) return listing;
    listing.file = input->file;
    listing.set = ReadPcSoundSet(*input->stream);
    const PcSoundSet& set = listing.set;

    if (set.EntryCount() != kCC2EntryCount) {
        rt::MsgBox(CountNotTheGamesText(set.EntryCount()));
    }
    // The table holds entries 0 to 400 only; reading on would lose the rest silently.
    if (set.tooManyEntries) {
        ReportFailure(*this, TooManyEntriesText(kPcEntryCapacity));
        listing.stopped = true;
        return listing;
    }

    Find<rt::Listbox>("ListBoxPC")->DeleteAllRows();
    for (std::int32_t i = 0; i < set.recordsRead; ++i) {
        const PcEntry& entry = set.table[i];
        if (entry.dataLength < 0) rt::MsgBox("out of bounds: entry #" + rt::Str(i));
        AddPCsoundRow(i, entry);
        rt::RuntimeBackgroundTask();
    }
    listing.stream = std::move(input->stream);
    return listing;
}

void ZerlMainWindow::AddPCsoundRow(std::int32_t entryNumber, const PcEntry& entry) {
    auto* list = Find<rt::Listbox>("ListBoxPC");
    list->AddRow(rt::Str(entryNumber));
    const std::int32_t row = list->ListCount() - 1;
    const auto cells = PcSoundRowCells(entryNumber, entry, GetSoundName(entryNumber));
    for (std::size_t column = 0; column < cells.size(); ++column) {
        list->SetCell(row, static_cast<std::int32_t>(column), cells[column]);
    }
    // Numbers read best right-aligned; the number and name columns keep the default.
    for (std::int32_t column = 2; column < static_cast<std::int32_t>(cells.size()); ++column) {
        list->SetCellAlignment(row, column, rt::Listbox::kAlignRight);
        rt::RuntimeBackgroundTask();
    }
}

}  // namespace zerl
