// "Extract as WAVEs": every entry of a PC sound file into a WAVE file of its own.
#include <vector>

#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "macpc/ConversionChecks.h"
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
    PcSoundFileListing listing = ListPCsoundfile();
    // Nothing read, or more entries than we hold (the user was told).
    if (!listing.stream) return;
    rt::BinaryStream& in = *listing.stream;
    const PcSoundSet& set = listing.set;
    const std::int32_t count = set.EntryCount();

    // Each header states its entry's length: a file that cannot supply every entry whole would
    // give WAVE files that claim samples they do not hold.
    if (const auto& problem = set.problem) {
        ReportFailure(*this, "Cannot extract '" + listing.file->Name() + "', " + problem->text +
                                 " Process stopped.");
        return;
    }

    const auto folder =
        AskFolder("Select folder for WAVE-file ouput", "select a folder to store the WAVE-files:");
    if (!folder) return;
    std::string folderPath = folder->AbsolutePath();
    // A folder's path ends with "/"; anything else chosen must not turn file names into
    // names beside it.
    if (!folderPath.ends_with('/')) folderPath += '/';
    // Every file the export writes is known before the first: none may be the input.
    std::vector<OperationFile> waves;
    for (std::int32_t i = 0; i < count; ++i) {
        waves.push_back({rt::FolderItem(folderPath + WaveFileName(i))});
    }
    if (RefuseWritingInput(*this, {{*listing.file}}, waves)) return;

    const std::string target = "WAVE -files will be written to '" + folder->AbsolutePath() + "'";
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
