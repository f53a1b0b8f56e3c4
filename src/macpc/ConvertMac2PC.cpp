// "Convert MAC to PC": the Mac sound file 'CC Sounds' into a PC sound file 'Sounds.cc2'.
#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "macpc/ConversionChecks.h"
#include "macpc/FileTypeNames.h"
#include "macpc/MacSoundFile.h"
#include "macpc/SndResourceImage.h"
#include "macpc/SoundSetConstants.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"

namespace zerl {
namespace {

// Lists the set's entries in ListBoxPC as their PC records, with a protocol line for each
// encoding the PC file cannot hold.
void ListMacEntries(ZerlMainWindow& window, const MacSoundSet& set, const PcEntryTable& table) {
    window.Find<rt::Listbox>("ListBoxPC")->DeleteAllRows();
    for (std::int32_t i = 0; i < set.EntryCount(); ++i) {
        const SndImageSlot& image = set.images[static_cast<std::size_t>(i)];
        if (image.kind == SoundHeaderKind::ExtendedE0) {
            window.MakeProtocol("Warning: entry #" + rt::Str(i) + " is 'E0hex' (16-bit) encoded.");
        }
        if (image.entry.bitsPerSample > 8) {
            window.MakeProtocol("Error: entry #" + rt::Str(i) + " is encoded in " +
                                rt::Str(image.entry.bitsPerSample) +
                                "-bit, this is not allowed in PC-sound-files for CC2.");
        }
        window.AddPCsoundRow(i, table[i]);
        rt::RuntimeBackgroundTask();
    }
}

}  // namespace

void ZerlMainWindow::PushButtonMacToPC_Action() {
    RunWithClosingLine("StaticTextPCWasWritten", [this] {
        return rt::Str(ConvertMac2PC()) + " entries written to PC file.";
    });
}

std::int32_t ZerlMainWindow::ConvertMac2PC() {
    const auto input = OpenOperationInput(*this, false);
    if (!input) return 0;
    const rt::FolderItem& file = input->file;
    rt::BinaryStream* const in = input->stream.get();

    const auto read = ReadMacSoundSet(*in);
    // A read the system failed tells nothing of the file: not its count, not its images.
    if (!read) {
        ReportFailure(*this, read.Reason());
        return 0;
    }
    const MacSoundSet& set = *read;
    const std::int32_t n = set.EntryCount();
    if (n != kCC2EntryCount) rt::MsgBox(CountNotTheGamesText(n));
    if (set.table.tooManyEntries) {
        // Nothing is written: the closing line gives way to this one.
        ReportFailure(*this, TooManyEntriesText(kMaxSoundEntries));
        return n;
    }

    const PcEntryTable table = PcRecordsOf(set);
    ListMacEntries(*this, set, table);

    // A file whose records do not match its data is worse than none: refuse before asking.
    auto problem = set.problem;
    if (!problem) problem = FindPcOffsetOverflow(n, table);
    if (problem) {
        ReportFailure(
            *this, "Cannot convert '" + file.Name() + "', " + problem->text + " Process stopped.");
        return n;
    }

    const auto output =
        AskSaveFile("Save in CC2-PC format",
                    "enter a name for the new file to be written in PC format:", "new Sounds.cc2");
    // Nothing was written: the closing line says so.
    if (!output) return 0;
    if (RefuseWritingInput(*this, {{file}}, {{*output}})) return n;
    std::string whyNot;
    auto out = output->CreateBinaryFile(kFileTypePcSoundFile, &whyNot);
    if (!out) {
        ReportFailure(*this, CannotCreateText("cannot create output file.", whyNot));
        return n;
    }

    auto* progress = Find<rt::ProgressBar>("ProgressBar2");
    progress->SetVisible(true);
    progress->SetValue(0);
    progress->SetMaximum(n);
    const bool written = WritePcSoundFile(
        *out, n, table, [&](std::int32_t i) { return MacImageSamples(*in, set, i); },
        [&](std::int32_t i) {
            progress->SetValue(i);
            rt::RuntimeBackgroundTask();
        });
    progress->SetVisible(false);
    // Close() puts the file in place only when every byte reached the disk.
    const bool closed = out->Close();
    if (written && closed) {
        const std::string report = "PC-file was written to '" + output->AbsolutePath() + "' with " +
                                   rt::Str(set.MonoCount()) + " entries in mono.";
        Find<rt::StaticText>("StaticTextPCreport")->SetText(report);
        MakeProtocol(report);
    } else {
        ReportFailure(*this, WriteFailureText(*out, *output));
    }
    return n;
}

}  // namespace zerl
