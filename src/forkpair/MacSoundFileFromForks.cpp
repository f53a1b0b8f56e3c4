#include "forkpair/MacSoundFileFromForks.h"

#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "forkpair/NewResourceFork.h"
#include "macpc/FileTypeNames.h"
#include "macpc/MacSoundFile.h"
#include "macpc/SoundSetConstants.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"

namespace zerl {
namespace {

std::int32_t ResourceSize(const ForkEntry& entry) {
    return static_cast<std::int32_t>(entry.fork->ResourceSize(kSndResourceType, entry.id));
}

}  // namespace

std::int32_t BuildMacSoundFileFromForks(ZerlMainWindow& window, const ForkRebuild& rebuild) {
    std::int32_t count = 0;
    const auto output = AskSaveFile(rebuild.saveTitle, rebuild.savePrompt, "CC Sounds new");
    if (!output) return 0;
    // A fork closed with the main window holds nothing to rebuild from: it counts as missing.
    for (const auto& fork : rebuild.forks) {
        if (!IsOpenFork(fork)) {
            rt::MsgBox("no input resource-forks defined.");
            return 0;
        }
    }
    // The forks live in their files or in their sidecars (a link's target's, for a fork opened
    // through a link); writing over either would destroy a fork being read.
    std::vector<OperationFile> reads;
    for (const auto& fork : rebuild.forks) {
        for (OperationFile& read : ForkReads(*fork)) reads.push_back(std::move(read));
    }
    if (RefuseWritingInput(window, reads, {{*output}})) return 0;

    window.Find<rt::Listbox>("ListBoxMac")->DeleteAllRows();
    std::vector<std::int32_t> sizes;
    sizes.reserve(rebuild.entries.size());
    for (const ForkEntry& entry : rebuild.entries) {
        sizes.push_back(ResourceSize(entry));
        ++count;
        rt::RuntimeBackgroundTask();
    }
    const std::vector<SoundTableEntry> table = MakeSoundTable(sizes);
    for (std::int32_t k = 0; k < count; ++k) {
        const SoundTableEntry& record = table[static_cast<std::size_t>(k)];
        window.AddMacSoundRow(k, record.imageOffset, record.imageSize);
    }
    if (count != kCC2EntryCount) {
        rt::MsgBox(CountNotTheGamesText(count));
    }

    std::string whyNot;
    auto out = output->CreateBinaryFile(kFileTypeMacSoundFile, &whyNot);
    if (!out) {
        rt::MsgBox(CannotCreateText("cannot create output file.", whyNot));
        return count;
    }
    auto* progress = window.Find<rt::ProgressBar>("ProgressBar1");
    auto* status = window.Find<rt::StaticText>("StaticText4");
    const bool written = WriteMacSoundFile(
        *out, count, sizes,
        [&](std::int32_t k) {
            const ForkEntry& entry = rebuild.entries[static_cast<std::size_t>(k)];
            ImagePieces pieces;
            // The fork does not change while the file is written.
            pieces.push_back(
                DataPiece::Borrowed(entry.fork->ResourceData(kSndResourceType, entry.id)));
            return pieces;
        },
        true,
        [&](std::int32_t k) {
            if (k == 0) {
                progress->SetVisible(true);
                status->SetText("...");
            }
            if (k < rebuild.entriesShown) {
                window.ShowMacEntryProgress(k, count, sizes[static_cast<std::size_t>(k)]);
            }
            rt::RuntimeBackgroundTask();
        });
    // Close() puts the file in place only when every byte reached the disk.
    const bool closed = out->Close();
    progress->SetVisible(false);
    if (written && closed) {
        const std::string done = "processed: " + rt::Str(count) + " 'snd '-resources.";
        status->SetText(done);
        window.MakeProtocol(done);
    } else {
        const std::string failure = WriteFailureText(*out, *output);
        status->SetText(failure);
        ReportFailure(window, failure);
    }
    return count;
}

}  // namespace zerl
