// "Convert MAC to PC": the Mac sound file 'CC Sounds' into a PC sound file 'Sounds.cc2'.
#include <vector>

#include "app/App.h"
#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "macpc/ConversionChecks.h"
#include "macpc/FileTypeNames.h"
#include "macpc/MacSoundFile.h"
#include "macpc/SndResourceImage.h"
#include "macpc/SoundSetConstants.h"
#include "macpc/WrappedInt32.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"

namespace zerl {
namespace {

// The Mac sound file's entries as PC records, with what writing them needs.
struct MacEntries {
    std::vector<SoundTableEntry> soundTable;
    std::int64_t dataStart = 0;  // where the images begin
    PcEntryTable table{kMaxSoundEntries + 1};
    std::vector<std::int32_t> headerSizes;
    std::int32_t monoCount = 0;
};

// Reads the table of n entries and each image's sound header, makes the PC records with their
// offsets in the new file, and lists them in ListBoxPC, warning of encodings the PC file cannot
// hold.
MacEntries ListMacEntries(ZerlMainWindow& window, rt::BinaryStream& in, std::int32_t n) {
    MacEntries entries;
    entries.soundTable = ReadSoundTable(in, n);
    entries.dataStart = in.Position();
    std::int32_t runningOffset = Wrap32(kPcHeaderSize + std::int64_t{kPcRecordSize} * n);
    window.Find<rt::Listbox>("ListBoxPC")->DeleteAllRows();
    for (std::int32_t i = 0; i < n; ++i) {
        const SoundTableEntry& record = entries.soundTable[static_cast<std::size_t>(i)];
        const SndImageFields fields = ReadSndImageFields(in, entries.dataStart, record.imageOffset);
        const SndImageSlot slot = SndImageToPcEntry(record.imageSize, fields);
        if (slot.kind == SoundHeaderKind::ExtendedE0) {
            window.MakeProtocol("Warning: entry #" + rt::Str(i) + " is 'E0hex' (16-bit) encoded.");
        }
        if (slot.mono) ++entries.monoCount;
        if (slot.entry.bitsPerSample > 8) {
            window.MakeProtocol("Error: entry #" + rt::Str(i) + " is encoded in " +
                                rt::Str(slot.entry.bitsPerSample) +
                                "-bit, this is not allowed in PC-sound-files for CC2.");
        }
        PcEntry& entry = entries.table[i];
        entry = slot.entry;
        entry.dataOffset = runningOffset;
        runningOffset = Wrap32(std::int64_t{runningOffset} + entry.dataLength);
        entries.headerSizes.push_back(slot.headerSize);
        window.AddPCsoundRow(i, entry);
        rt::RuntimeBackgroundTask();
    }
    return entries;
}

}  // namespace

void ZerlMainWindow::PushButtonMacToPC_Action() {
    RunWithClosingLine("StaticTextPCWasWritten", [this] {
        return rt::Str(ConvertMac2PC()) + " entries written to PC file.";
    });
}

std::int32_t ZerlMainWindow::ConvertMac2PC() {
    const auto input = OpenOperationInput(false);
    if (!input) return 0;
    const rt::FolderItem& file = input->file;
    rt::BinaryStream* const in = input->stream.get();

    const std::int32_t n = in->ReadLong();
    if (n != kCC2EntryCount) rt::MsgBox(CountNotTheGamesText(n));
    if (n > kMaxSoundEntries) {
        // Nothing is written: the closing line gives way to this one.
        ReportFailure(*this, TooManyEntriesText(kMaxSoundEntries));
        return n;
    }

    const MacEntries entries = ListMacEntries(*this, *in, n);
    const PcEntryTable& table = entries.table;

    // A file whose records do not match its data is worse than none: refuse before asking.
    auto problem = FindMacImageProblem(entries.soundTable, entries.headerSizes, entries.dataStart,
                                       in->Length());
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
        *out, n, table,
        [&](std::int32_t i) {
            const auto k = static_cast<std::size_t>(i);
            return ImageSamplesPiece(*in, entries.dataStart, entries.soundTable[k].imageOffset,
                                     entries.headerSizes[k], table[i].dataLength);
        },
        [&](std::int32_t i) {
            progress->SetValue(i);
            rt::RuntimeBackgroundTask();
        });
    progress->SetVisible(false);
    // Close() puts the file in place only when every byte reached the disk.
    const bool closed = out->Close();
    if (written && closed) {
        const std::string report = "PC-file was written to '" + output->AbsolutePath() + "' with " +
                                   rt::Str(entries.monoCount) + " entries in mono.";
        Find<rt::StaticText>("StaticTextPCreport")->SetText(report);
        MakeProtocol(report);
    } else {
        ReportFailure(*this, WriteFailureText(*out, *output));
    }
    return n;
}

}  // namespace zerl
