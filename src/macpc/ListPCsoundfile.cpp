// Asking for a PC sound file and listing its records in ListBoxPC: the first step of every
// operation that reads a PC sound file, and the start both exports share. The file itself is
// read by ReadPcSoundSet.
#include "app/App.h"
#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"

namespace zerl {

PcSoundFileListing ZerlMainWindow::ListPCsoundfile() {
    PcSoundFileListing listing;
    auto input = OpenOperationInput(*this, true);
    if (!input) return listing;
    listing.file = input->file;
    auto read = ReadPcSoundSet(*input->stream);
    // A read the system failed tells nothing of the file: not its count, not its records.
    if (!read) {
        ReportFailure(*this, read.Reason());
        return listing;
    }
    listing.set = std::move(*read);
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

std::optional<PcSoundFileExport> ZerlMainWindow::StartPcSoundFileExport(
    std::string_view folderTitle, std::string_view folderPrompt,
    const std::function<std::string(std::int32_t entry)>& fileName, bool fork) {
    PcSoundFileListing listing = ListPCsoundfile();
    // Nothing read, or more entries than we hold (the user was told).
    if (!listing.stream) return std::nullopt;
    // Each entry's header states its length: a file that cannot supply every entry whole would
    // give files that claim samples they do not hold.
    if (const auto& problem = listing.set.problem) {
        ReportFailure(*this, "Cannot extract '" + listing.file->Name() + "', " + problem->text +
                                 " Process stopped.");
        return std::nullopt;
    }

    const auto folder = AskFolder(folderTitle, folderPrompt);
    if (!folder) return std::nullopt;
    // A folder's path ends with "/"; anything else chosen (a folder that has gone) must not
    // turn file names into names beside it.
    std::string folderPath = folder->AbsolutePath();
    if (!folderPath.ends_with('/')) folderPath += '/';
    // Every file the export writes is known before the first: none may be the input.
    std::vector<OperationFile> targets;
    for (std::int32_t i = 0; i < listing.EntryCount(); ++i) {
        targets.push_back({rt::FolderItem(folderPath + fileName(i)), fork});
    }
    if (RefuseWritingInput(*this, {{*listing.file}}, targets)) return std::nullopt;
    return PcSoundFileExport{std::move(listing), *folder, std::move(folderPath),
                             std::move(targets)};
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
