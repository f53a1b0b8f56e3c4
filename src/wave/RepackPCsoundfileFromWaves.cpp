// "Repack from WAVEs": a new PC sound file from a folder of WAVE files. First the folder scan,
// which lists the files it takes, then the writer.
#include <filesystem>
#include <optional>
#include <vector>

#include "app/OperationHelpers.h"
#include "app/ZerlMainWindow.h"
#include "macpc/DataPiece.h"
#include "macpc/FileTypeNames.h"
#include "macpc/SoundSetConstants.h"
#include "runtime/PlainFile.h"
#include "runtime/Text.h"
#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Runtime.h"
#include "wave/WaveFolderScan.h"
#include "wave/WaveSoundFile.h"

namespace zerl {
namespace {

constexpr const char* kStopped = " Process stopped.";

std::string WaveName(const ScannedWave& slot) {
    return rt::FolderItem(slot.wavePath).Name();
}

// Looks at one folder item; takes it into the table and lists it when it is a WAVE file of
// our layout. Items that are not are passed over without a word, so the cheap test goes first:
// the name. The open takes plain files only (a pipe's open could wait forever). A *.wav file
// that cannot be opened or read (we may not read it, the disk fails, no descriptor is left) is
// not passed over: every later file would take the entry of the one before. False, with the
// user told, when the scan must stop.
bool ScanItem(ZerlMainWindow& window, const std::optional<rt::FolderItem>& item,
              ScannedWaveTable& waves) {
    if (!item || !HasWaveName(item->Name())) return true;
    WaveHeaderReading reading = ReadWaveFileHeader(item->Path());
    if (reading.verdict == WaveHeaderVerdict::Unreadable) {
        ReportFailure(window,
                      "Cannot repack, '" + item->Name() + "': " + reading.problem + kStopped);
        return false;
    }
    if (reading.verdict == WaveHeaderVerdict::NotWave) return true;

    if (!waves.TakeSlot()) {
        rt::MsgBox("Warning: trying to read more than " + rt::Str(kMaxSoundEntries) +
                   " files. More than " + rt::Str(kMaxSoundEntries) + " is not possible.");
    }
    ScannedWave& slot = waves.Current();
    slot.wavePath = item->AbsolutePath();
    slot.entry = reading.entry;
    slot.header = std::move(reading.header);
    slot.identity = reading.identity;
    if (reading.verdict != WaveHeaderVerdict::Accepted) {
        waves.GiveBackSlot();
        return true;
    }
    window.AddPCsoundRow(waves.WaveCount() - 1, slot.entry);
    return true;
}

// A folder the user may not list: named, since the repack would otherwise end without a word.
bool RefuseUnlistableFolder(const rt::FolderItem& folder) {
    std::error_code error;
    const std::filesystem::directory_iterator listing(folder.Path(), error);
    if (!error) return false;
    rt::MsgBox("Cannot open '" + folder.AbsolutePath() + "': " + rt::DescribeError(error.value()) +
               ".");
    return true;
}

// Asks for the folder and takes its WAVE files in the order of their names. Nothing when the
// user cancelled or chose no readable folder, or when a WAVE file in it cannot be read.
std::optional<ScannedWaveTable> ScanWaveFolder(ZerlMainWindow& window) {
    const auto folder = AskFolder("Convert WAVE files to 'Sounds.cc2'",
                                  "select a folder containing WAVE (*.wav) files.");
    if (!folder) return std::nullopt;
    // A folder the system cannot examine is no folder missing: the repack stops naming it.
    const auto stopped = [&](const rt::Answer& answer) {
        if (answer.Failed()) {
            ReportFailure(window,
                          "Cannot repack, '" + folder->Name() + "': " + answer.Reason() + kStopped);
        }
        return answer.Failed();
    };
    const rt::Answer there = folder->Exists();
    if (stopped(there) || there.IsNo()) return std::nullopt;
    const rt::Answer isFolder = folder->Directory();
    const rt::Answer readable = folder->IsReadable();
    if (stopped(isFolder) || stopped(readable)) return std::nullopt;
    if (isFolder.IsYes() && readable.IsNo() && RefuseUnlistableFolder(*folder)) {
        return std::nullopt;
    }
    if (readable.IsNo() || isFolder.IsNo()) return std::nullopt;
    ScannedWaveTable waves;
    // A listing the system broke off would leave files out: each later one would take the
    // entry of one left out.
    const rt::ReadResult<std::int32_t> listed = folder->Count();
    if (!listed) {
        ReportFailure(window,
                      "Cannot repack, '" + folder->Name() + "': " + listed.Reason() + kStopped);
        return std::nullopt;
    }
    const std::int32_t itemCount = *listed;
    window.Find<rt::Listbox>("ListBoxPC")->DeleteAllRows();
    for (std::int32_t i = 1; i <= itemCount; ++i) {
        if (!ScanItem(window, folder->Item(i), waves)) return std::nullopt;
        rt::RuntimeBackgroundTask();
    }
    return waves;
}

std::string CountText(std::int32_t waveCount) {
    if (waveCount == kCC2EntryCount) {
        return rt::Str(kCC2EntryCount) + " *.wav files found to build a new 'Sounds.cc2'.";
    }
    return rt::Str(waveCount) + " *.wav files found, but " + rt::Str(kCC2EntryCount) +
           " files expected to build a valid 'Sounds.cc2'.";
}

}  // namespace

void ZerlMainWindow::PushButtonRepackFromWave_Action() {
    RepackPCsoundfileFromWaves();
}

void ZerlMainWindow::RepackPCsoundfileFromWaves() {
    const std::optional<ScannedWaveTable> scanned = ScanWaveFolder(*this);
    if (!scanned) return;
    const ScannedWaveTable& waves = *scanned;
    const std::int32_t waveCount = waves.WaveCount();
    if (waveCount == 0) {
        rt::MsgBox("sorry, no valid *.wav files found for import.");
        return;
    }
    const std::string countText = CountText(waveCount);
    MakeProtocol(countText);
    rt::MsgBox(countText);

    // Every record is written before the first sample byte, each offset counting on all the
    // slots before it: one slot that cannot supply its samples would spoil the whole file.
    if (const auto problem = FindRepackProblem(waves)) {
        ReportFailure(*this, "Cannot repack, '" + WaveName(waves.Slot(problem->slot)) +
                                 "': " + problem->text + kStopped);
        return;
    }

    const auto output = AskSaveFile(
        "Save new Sounds.cc2", "enter name for the new CC2 PC-sound file (usually 'Sounds.cc2').",
        "new Sounds.cc2", "Create");
    if (!output) return;
    // The output must not be one of the WAVE files it is made of.
    std::vector<OperationFile> reads;
    for (std::int32_t k = 1; k <= waveCount; ++k)
        reads.push_back({rt::FolderItem(waves.Slot(k).wavePath)});
    if (RefuseWritingInput(*this, reads, {{*output}})) return;
    std::string whyNot;
    auto out = output->CreateBinaryFile(kFileTypePcSoundFile, &whyNot);
    if (!out) {
        ReportFailure(*this, CannotCreateText("cannot create output file.", whyNot));
        return;
    }

    auto* progress = Find<rt::ProgressBar>("ProgressBar2");
    progress->SetVisible(true);
    progress->SetValue(0);
    progress->SetMaximum(waveCount);

    // The slot being copied: its file stays open until the writer has copied its samples, and
    // is closed before the next one opens. A file cut since the check, or one whose read the
    // system fails, fails the write as it is copied (the writer names it).
    std::unique_ptr<rt::BinaryStream> wave;
    std::int32_t copying = 0;
    std::string copyProblem;  // a slot whose file cannot be opened for its copy, and why
    const bool written = WritePcSoundFile(
        *out, waveCount, waves.Entries(),
        [&](std::int32_t entry) -> std::optional<DataPiece> {
            if (!copyProblem.empty()) return std::nullopt;
            if (wave) wave->Close();
            wave.reset();
            copying = entry + 1;
            const ScannedWave& slot = waves.Slot(copying);
            WaveSamples samples = OpenWaveSamples(slot);
            if (!samples.stream) {
                copyProblem = "Cannot repack, '" + WaveName(slot) + "': " + samples.problem;
                return std::nullopt;
            }
            wave = std::move(samples.stream);
            return DataPiece::FromStream(*wave, kWaveHeaderSize, slot.entry.dataLength);
        },
        [&](std::int32_t entry) {
            progress->SetValue(entry + 1);
            rt::RuntimeBackgroundTask();
        });
    if (wave) wave->Close();
    if (copyProblem.empty() && !written && out->SourceFailed()) {
        copyProblem = "Cannot repack, '" + WaveName(waves.Slot(copying)) + "': " + out->Error();
    }

    if (!copyProblem.empty()) {
        // Dropping the stream without Close() leaves any earlier file of the name as it was.
        out.reset();
        ReportFailure(*this, copyProblem + " '" + output->AbsolutePath() + "' was not written.");
    } else if (const bool closed = out->Close(); !written || !closed) {
        ReportFailure(*this, WriteFailureText(*out, *output));
    } else {
        MakeProtocol(rt::Str(waveCount) + " WAVE files repacked.");
    }
    progress->SetVisible(false);
}

}  // namespace zerl
