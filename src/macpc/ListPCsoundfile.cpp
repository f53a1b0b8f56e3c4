// Reading a PC sound file's header and records and listing them in ListBoxPC: the first step
// of every operation that reads a PC sound file.
#include <algorithm>

#include "app/App.h"
#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"

namespace zerl {

std::optional<EntryProblem> PcSoundFileListing::SampleProblem() const {
    const std::int64_t sampleBytes =
        std::max<std::int64_t>(0, stream->Length() - stream->Position());
    return FindPcSampleProblem(entryCount, table, recordsRead, sampleBytes);
}

PcSoundFileListing ZerlMainWindow::ListPCsoundfile() {
    PcSoundFileListing listing;
    auto input = OpenOperationInput(true);
    if (!input) return listing;
    listing.file = input->file;
    auto in = std::move(input->stream);

    const PcSoundFileHeader header = ReadPcSoundFileHeader(*in);
    listing.entryCount = header.entryCount;
    if (header.entryCount != kCC2EntryCount) {
        rt::MsgBox(CountNotTheGamesText(header.entryCount));
    }
    // The table holds entries 0 to 400 only; reading on would lose the rest silently.
    if (header.entryCount > kPcEntryCapacity) {
        ReportFailure(*this, TooManyEntriesText(kPcEntryCapacity));
        listing.stopped = true;
        return listing;
    }

    auto* list = Find<rt::Listbox>("ListBoxPC");
    list->DeleteAllRows();
    for (std::int32_t i = 0; i < header.entryCount; ++i) {
        if (in->Eof()) break;  // the file ends inside its table: no more records
        PcEntry& entry = listing.table[i];
        entry = ReadPcSoundEntry(*in);
        if (in->Position() <= in->Length()) listing.recordsRead = i + 1;
        if (entry.dataLength < 0) rt::MsgBox("out of bounds: entry #" + rt::Str(i));
        AddPCsoundRow(i, entry);
        rt::RuntimeBackgroundTask();
    }
    listing.stream = std::move(in);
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
