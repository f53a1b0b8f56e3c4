// "Convert PC to MAC": a PC sound file 'Sounds.cc2' into the Mac sound file 'CC Sounds'.
#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "macpc/ConversionChecks.h"
#include "macpc/FileTypeNames.h"
#include "macpc/MacSoundFile.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"

namespace zerl {

void ZerlMainWindow::PushButtonPCtoMAC_Action() {
    RunWithClosingLine("StaticTextPCWasWritten", [this] {
        return rt::Str(ConvertPC2Mac()) + " entries written to MAC file.";
    });
}

std::int32_t ZerlMainWindow::ConvertPC2Mac() {
    PcSoundFileListing listing = ListPCsoundfile();
    if (!listing.stream) return listing.EntryCount();
    rt::BinaryStream& in = *listing.stream;
    const PcSoundSet& set = listing.set;
    const std::int32_t n = set.EntryCount();

    // The table is written before any image: every image must then be exactly as long as the
    // table says, so the file has to hold all it promises.
    auto problem = set.problem;
    if (!problem) problem = FindMacOffsetOverflow(n, set.table);
    if (problem) {
        ReportFailure(*this, "Cannot convert '" + listing.file->Name() + "', " + problem->text +
                                 " Process stopped.");
        return n;
    }

    const auto output =
        AskSaveFile("Save in CC2-MAC format",
                    "enter a name for the new file to be written in MAC format:", "CC sounds");
    // Nothing was written: the closing line says so.
    if (!output) return 0;
    if (RefuseWritingInput(*this, {{*listing.file}}, {{*output}})) return n;

    auto* progress = Find<rt::ProgressBar>("ProgressBar2");
    auto* report = Find<rt::StaticText>("StaticTextPCreport");
    std::string whyNot;
    auto out = output->CreateBinaryFile(kFileTypeMacSoundFile, &whyNot);
    if (!out) {
        ReportFailure(*this, CannotCreateText("cannot create output file.", whyNot));
    } else {
        // Nothing can be seen of the file before its first image, so the status goes up
        // before the table is written.
        report->SetText("MAC-file will be written to '" + output->AbsolutePath() + "'");
        progress->SetVisible(true);
        progress->SetValue(0);
        progress->SetMaximum(100);
        std::int32_t monoCount = 0;
        const bool written = WriteMacSoundFile(
            *out, n, MacImageSizes(set.table, n),
            [&](std::int32_t i) {
                if (set.table[i].blockAlign == 1) ++monoCount;
                return PcEntryImage(in, set, i);
            },
            false,
            [&](std::int32_t i) {
                progress->SetValue(SetProgressPercent(i, n));
                rt::RuntimeBackgroundTask();
            });
        // Close() puts the file in place only when every byte reached the disk.
        const bool closed = out->Close();
        if (written && closed) {
            const std::string done = "MAC-file was written to '" + output->AbsolutePath() +
                                     "' with " + rt::Str(monoCount) + " entries in mono.";
            report->SetText(done);
            MakeProtocol(done);
        } else {
            const std::string failure = WriteFailureText(*out, *output);
            report->SetText(failure);
            ReportFailure(*this, failure);
        }
    }
    progress->SetVisible(false);
    return n;
}

}  // namespace zerl
