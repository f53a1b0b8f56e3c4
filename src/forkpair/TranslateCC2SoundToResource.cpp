// "Translate": the Mac sound file 'CC Sounds' into the sound fork pair, every entry one 'snd '
// resource, while ListBoxMac lists the entries.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "forkpair/NewResourceFork.h"
#include "forkpair/SoundForkPair.h"
#include "macpc/FileTypeNames.h"
#include "macpc/MacSoundFile.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"

namespace zerl {
namespace {

const char* const kEndOfFileText = "unexpected end-of-file after offset-table";
const char* const kCannotCreateText = "unable to create output file";

std::string BothPartsInOneFileText(const rt::FolderItem& file) {
    return "The two parts of the sound datas cannot share one file: '" + file.AbsolutePath() +
           "' was chosen for both. Choose two names; nothing was written.";
}

// Lists the table's records that the file holds; gives each entry's size, in slots for the
// most entries a file may have. Entries whose record lies past the end of the file keep size 0.
std::vector<std::int32_t> ListOffsetTable(ZerlMainWindow& window, const MacSoundTable& table) {
    std::vector<std::int32_t> sizes(kMaxSoundEntries + 1, 0);
    for (std::int32_t i = 0; i < table.entryCount; ++i) {
        if (i < table.recordsRead) {
            const SoundTableEntry& record = table.records[static_cast<std::size_t>(i)];
            sizes[i] = record.imageSize;
            if (sizes[i] < 0) rt::MsgBox("out of bounds: entry #" + rt::Str(i));
            window.AddMacSoundRow(i, record.imageOffset, sizes[i]);
        }
        rt::RuntimeBackgroundTask();
    }
    return sizes;
}

// The pair's two files, asked one after the other; nothing when either dialog was cancelled.
std::optional<std::pair<rt::FolderItem, rt::FolderItem>> AskForkFiles() {
    const auto file1 =
        AskSaveFile("Save in resource fork #1",
                    "Enter name of output file to store the first part of the sound datas:",
                    "SndResForkFile01");
    if (!file1) return std::nullopt;
    const auto file2 =
        AskSaveFile("Save in resource fork #2",
                    "Enter name of output file to store the second part of the sound datas:",
                    "SndResForkFile02");
    if (!file2) return std::nullopt;
    return std::pair{*file1, *file2};
}

}  // namespace

void ZerlMainWindow::PushButtonTranslate_Action() {
    TheApp().gNumberOfEntries = TranslateCC2SoundToResource();
}

std::int32_t ZerlMainWindow::TranslateCC2SoundToResource() {
    const auto opened = OpenOperationInput(*this, false);
    if (!opened) return 0;
    rt::BinaryStream* const in = opened->stream.get();

    const auto read = ReadMacSoundTable(*in);
    // A read the system failed tells nothing of the file: no count was read, none is told.
    if (!read) {
        ReportFailure(*this, read.Reason());
        return 0;
    }
    const MacSoundTable& table = *read;
    const std::int32_t count = table.entryCount;
    MakeProtocol("number of entries in sound file: " + rt::Str(count));
    if (count != kCC2EntryCount) {
        rt::MsgBox(CountNotTheGamesText(count));
    }
    Find<rt::Listbox>("ListBoxMac")->DeleteAllRows();
    if (table.tooManyEntries) {
        rt::MsgBox("Too many entries found, cant process so many entries, limit is " +
                   rt::Str(kMaxSoundEntries) + ".");
        return count;
    }

    const std::vector<std::int32_t> sizes = ListOffsetTable(*this, table);
    if (!SeekFirstMacImage(*in, table)) {
        rt::MsgBox(kEndOfFileText);
        return count;
    }

    const auto files = AskForkFiles();
    if (!files) {
        rt::MsgBox(kCannotCreateText);
        return count;
    }
    const auto& [file1, file2] = *files;
    // Both parts in one file (the second's file or sidecar the first's too) would leave only
    // the second; either fork, in its file or its sidecar, over the input would destroy it.
    const WrittenInput shared = FindWrittenInput({{file1, true}}, {{file2, true}});
    if (!shared.failure.empty()) {
        ReportFailure(*this, shared.failure + " Nothing was written.");
        return count;
    }
    if (shared.file) {
        ReportFailure(*this, BothPartsInOneFileText(*shared.file));
        return count;
    }
    if (RefuseWritingInput(*this, {{opened->file}}, {{file1, true}, {file2, true}})) {
        return count;
    }

    // The pair may be open on these very files: its forks then show what was written.
    App& app = TheApp();
    const ReopenWhenClosed keepPairOpen(
        {{&app.gResFork1, &app.whyNoFork1}, {&app.gResFork2, &app.whyNoFork2}},
        [this](const std::string& failure) {
            rt::MsgBox(failure);
            MakeProtocol(failure);
        });
    std::string whyNot;
    auto fork1 = NewResourceFork::Create(file1, kFileTypeSpecialAny, &whyNot);
    auto fork2 = fork1 ? NewResourceFork::Create(file2, kFileTypeSpecialAny, &whyNot) : nullptr;
    if (!fork1 || !fork2) {
        rt::MsgBox(CannotCreateText(kCannotCreateText, whyNot));
        if (fork1) fork1->Discard();
        return count;
    }

    auto* progress = Find<rt::ProgressBar>("ProgressBar1");
    auto* status = Find<rt::StaticText>("StaticText4");
    progress->SetVisible(true);
    status->SetText("...");

    // Entries first to last into one fork; stops when the fork refuses one or the system fails a
    // read (readError then says why), and then gives false. The bounds come from the file's
    // count and are 64-bit: a count of -2147483648 gives empty passes.
    std::string readError;
    const auto copyPass = [&](NewResourceFork& fork, std::int64_t first, std::int64_t last) {
        for (std::int64_t i = first; i <= last; ++i) {
            rt::RuntimeBackgroundTask();
            const auto entry = static_cast<std::int32_t>(i);  // at most kMaxSoundEntries - 1
            const std::int32_t id = kSoundResIdBase + entry;
            const std::string name = "CC2Sound" + rt::Str(entry);
            // An image the fork cannot take is refused by its size, before it is read.
            NextMacImage image = ReadNextMacImage(*in, sizes[entry], [&](std::int32_t size) {
                return fork.CanAdd(size, kSndResourceType, id, name);
            });
            if (image.kind == NextImage::kReadFailed) {
                readError = image.reason;
                return false;
            }
            if (image.kind == NextImage::kEndOfFile) {
                rt::MsgBox(kEndOfFileText);
                continue;
            }
            ShowMacEntryProgress(entry, count, sizes[entry]);
            switch (image.kind) {
                case NextImage::kImage:
                    if (!fork.Add(std::move(image.bytes), kSndResourceType, id, name)) {
                        return false;
                    }
                    break;
                case NextImage::kRefused:
                    return false;
                case NextImage::kCutShort:
                    // No sound: it ends like an image that finds the file at its end.
                    rt::MsgBox(kEndOfFileText);
                    break;
                case NextImage::kNegativeSize:  // told by the table pass; no resource
                case NextImage::kEndOfFile:
                case NextImage::kReadFailed:  // ended the pass above
                    break;
            }
        }
        return true;
    };

    std::string closing;
    const auto failed = [&](NewResourceFork& fork, const std::string& written) {
        ReportFailure(*this, fork.Error() + " The file was not written.");
        closing = written;
    };
    // Both passes are read before either fork is written: a read the system fails in the second
    // pass must not leave fork #1 in place of the earlier file, half a pair made of a file that
    // could not be read. (So fork #1 is held until the end, not closed before the second pass.)
    // A fork that refused a resource is not written: Commit() then puts the earlier file back.
    const std::int64_t lastEntry = std::int64_t{count} - 1;
    if (copyPass(*fork1, 0, std::min<std::int64_t>(kForkSplitEntry - 1, lastEntry))) {
        copyPass(*fork2, kForkSplitEntry, lastEntry);
    }
    const std::string noneWritten = "stopped: no 'snd '-resources were written.";
    if (!readError.empty()) {
        fork1->Discard();
        fork2->Discard();
        ReportFailure(*this, readError + " Neither '" + file1.AbsolutePath() + "' nor '" +
                                 file2.AbsolutePath() + "' was written.");
        closing = noneWritten;
    } else if (!fork1->Commit()) {
        fork2->Discard();
        failed(*fork1, noneWritten);
    } else if (!fork2->Commit()) {
        failed(*fork2, "stopped: " + rt::Str(fork1->Added()) +
                           " 'snd '-resources were written to '" + file1.AbsolutePath() +
                           "', none to '" + file2.AbsolutePath() + "'.");
    } else {
        // Entries cut short or of negative size got no resource: the line counts those
        // written. A count below one names no entry and is shown as read.
        const std::int32_t added = fork1->Added() + fork2->Added();
        closing = "processed: " + rt::Str(count > 0 ? added : count) + " 'snd '-resources.";
    }
    progress->SetVisible(false);
    status->SetText(closing);
    MakeProtocol(closing);
    return count;
}

}  // namespace zerl
