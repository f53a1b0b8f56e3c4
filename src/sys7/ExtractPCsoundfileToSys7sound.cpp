// "Extract as MAC-snd": a PC sound file 'Sounds.cc2' into one System 7 sound file per entry.
#include <optional>
#include <utility>
#include <vector>

#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"
#include "sys7/Sys7SndImage.h"
#include "sys7/Sys7SoundFile.h"

namespace zerl {

void ZerlMainWindow::PushButtonExtractAsMACsnd_Action() {
    ExtractPCsoundfileToSys7sound(false);
}

void ZerlMainWindow::ExtractPCsoundfileToSys7sound(bool swapSampleBytes) {
    // Each file with its fork's sidecar.
    const auto started = StartPcSoundFileExport(
        "Select folder for Sys7sound-file ouput",
        "select a folder to store the System7Sound-files:", Sys7FileName, true);
    if (!started) return;
    rt::BinaryStream& in = *started->listing.stream;
    const PcSoundSet& set = started->listing.set;
    const std::int32_t n = set.EntryCount();
    const std::string& folderPath = started->folderPath;
    const std::vector<OperationFile>& targets = started->targets;

    const std::string folderLine = "System7Sound -files will be written to '" + folderPath + "'";
    Find<rt::StaticText>("StaticTextPCreport")->SetText(folderLine);
    MakeProtocol(folderLine);

    auto* progress = Find<rt::ProgressBar>("ProgressBar2");
    progress->SetMaximum(100);
    progress->SetVisible(true);
    progress->SetValue(0);
    const SwapProgress swapProgress = [progress](std::int32_t byteNumber, std::int32_t byteCount) {
        progress->SetValue(SetProgressPercent(byteNumber, byteCount));
        rt::RuntimeBackgroundTask();
    };

    bool writeFailed = false;
    bool stopped = false;
    std::int32_t filesWritten = 0;
    for (std::int32_t j = 0; j < n; ++j) {
        const rt::FolderItem& target = targets[static_cast<std::size_t>(j)].file;
        const std::string path = target.Path().string();
        progress->SetValue(SetProgressPercent(j, n));
        const PcEntry& entry = set.table[j];
        // The entry is read only once its file's fork is known to take it: its size comes
        // from its record, and may be far beyond the memory of the machine.
        std::string notRead;
        const Sys7WriteResult written = WriteSys7SoundFile(
            target, j, Sys7SndDataSize(entry), [&]() -> std::optional<rt::Bytes> {
                in.SetPosition(set.SamplesPosition(j));
                auto snd = ReadSys7SndData(entry, in, swapSampleBytes, swapProgress);
                if (!snd) {
                    notRead = snd.Reason();
                } else if (snd->missing > 0) {
                    notRead = in.ShortReadText(snd->missing);
                } else {
                    return std::move(snd->data);
                }
                return std::nullopt;
            });
        // The input was checked above: fewer bytes now mean it was cut meanwhile (or the
        // system failed a read), and the header would claim samples the file does not hold.
        if (!notRead.empty()) {
            ReportFailure(*this, notRead + " '" + path + "' was not written.");
            writeFailed = true;
            break;
        }
        if (!written) {
            const std::string text =
                CannotCreateText("cannot create file for output: " + path, written.reason);
            // A file that cannot be created ends the loop, and the closing line still follows;
            // a write that failed half-way is a failure, and no line may say it succeeded.
            writeFailed = written.outcome == Sys7WriteResult::Outcome::kNotWritten;
            if (writeFailed) {
                ReportFailure(*this, text);
            } else {
                rt::MsgBox(text);
                MakeProtocol(text);
            }
            stopped = true;
            break;
        }
        ++filesWritten;
        rt::RuntimeBackgroundTask();
    }
    // After a stop the closing line counts only the files written before it.
    if (!writeFailed) {
        MakeProtocol(rt::Str(stopped ? filesWritten : n) + " 'snd '-resources written.");
    }
    progress->SetVisible(false);
}

}  // namespace zerl
