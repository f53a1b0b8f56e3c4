// "Extract as WAVEs": every entry of a PC sound file into a WAVE file of its own.
#include <vector>

#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "macpc/FileTypeNames.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"
#include "wave/WaveSoundFile.h"

namespace zerl {

void ZerlMainWindow::PushButtonExtractAsWave_Action() {
    ExtractPCsoundfileToWaves();
}

void ZerlMainWindow::ExtractPCsoundfileToWaves() {
    const auto started =
        StartPcSoundFileExport("Select folder for WAVE-file ouput",
                               "select a folder to store the WAVE-files:", WaveFileName, false);
    if (!started) return;
    rt::BinaryStream& in = *started->listing.stream;
    const PcSoundSet& set = started->listing.set;
    const std::int32_t count = set.EntryCount();
    const std::vector<OperationFile>& waves = started->targets;

    const std::string target =
        "WAVE -files will be written to '" + started->folder.AbsolutePath() + "'";
    Find<rt::StaticText>("StaticTextPCreport")->SetText(target);
    MakeProtocol(target);

    auto* progress = Find<rt::ProgressBar>("ProgressBar2");
    progress->SetMaximum(100);
    progress->SetVisible(true);
    progress->SetValue(0);
    bool failed = false;
    bool stopped = false;
    std::int32_t written = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const rt::FolderItem& file = waves[static_cast<std::size_t>(i)].file;
        const std::string path = file.Path().string();
        progress->SetValue(SetProgressPercent(i, count));
        std::string whyNot;
        auto out = file.CreateBinaryFile(kFileTypeWave, &whyNot);
        if (!out) {
            // The export stops here, and its closing line counts the files written before.
            const std::string cannot =
                CannotCreateText("cannot create file for output: " + path, whyNot);
            rt::MsgBox(cannot);
            MakeProtocol(cannot);
            stopped = true;
            break;
        }
        WriteWaveHeader(*out, set.table[i]);
        // The input was checked above: a copy that falls short means it was cut meanwhile,
        // and fails the file. Close() puts it in place only when all of it was written.
        if (!WritePiece(*out, PcSamplesPiece(in, set, i)) || !out->Close()) {
            ReportFailure(*this, WriteFailureText(*out, file));
            failed = true;
            break;
        }
        ++written;
        rt::RuntimeBackgroundTask();
    }
    // After a file we could not write, no line may say the files were written; after a stop
    // the closing line counts only the files written before it.
    if (!failed) MakeProtocol(rt::Str(stopped ? written : count) + " WAVE files written.");
    progress->SetVisible(false);
}

}  // namespace zerl
