#include "wave/WaveFolderScan.h"

#include <algorithm>
#include <filesystem>

#include "macpc/SoundSetConstants.h"
#include "macpc/WrappedInt32.h"
#include "runtime/ByteReader.h"
#include "runtime/FolderItem.h"
#include "runtime/PlainFile.h"
#include "runtime/Text.h"
#include "wave/WaveSoundFile.h"

namespace zerl {
namespace {

constexpr std::string_view kWaveExtension = ".WAV";
// The chunk tags compare as raw bytes, letter case included.
bool HasTag(rt::ByteReader& header, std::uint64_t offset, std::string_view tag) {
    const auto bytes = header.BytesAt(offset, tag.size());
    return bytes.size() == tag.size() &&
           std::equal(tag.begin(), tag.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// Why a WAVE file cannot supply its samples when it holds `missing` bytes too few.
std::string SamplesCutShortText(std::int64_t missing) {
    return "the file ends " + rt::Str(missing) + (missing == 1 ? " byte" : " bytes") +
           " before its samples end.";
}

}  // namespace

bool HasWaveName(std::string_view name) {
    // The last four characters must be ".wav": plain ASCII, so comparing the last four bytes
    // upper-cased is the same as comparing the last four characters.
    if (name.size() < kWaveExtension.size() + 1) return false;
    return rt::Uppercase(name.substr(name.size() - kWaveExtension.size())) == kWaveExtension;
}

WaveHeaderReading ReadWaveHeader(rt::BinaryStream& in) {
    using Layout = WaveHeaderLayout;
    WaveHeaderReading reading;
    in.SetLittleEndian(true);
    rt::Bytes bytes = in.Read(Layout::kSize);
    // A read the system failed is no end of the file: what the file holds is not known.
    if (in.ReadFailed()) {
        reading.verdict = WaveHeaderVerdict::Unreadable;
        reading.problem = in.ReadError();
        return reading;
    }
    reading.header = bytes;
    reading.identity = in.Identity();
    // "RIFF", the RIFF size, "WAVE" and "fmt ": only the first tag is looked at, and the file
    // must go on after them.
    rt::ByteReader header(bytes);
    if (!HasTag(header, Layout::kRiffTag, kWaveRiffTag) || bytes.size() <= Layout::kFormatSize) {
        return reading;
    }
    // Fields cut by the end of the file read zeros for their missing bytes, as the stream's
    // numbers do.
    bytes.resize(Layout::kSize, 0);
    header = rt::ByteReader(bytes);
    if (header.U32LEAt(Layout::kFormatSize) != kWaveFormatChunkSize) return reading;

    reading.verdict = WaveHeaderVerdict::RefusedAtData;
    PcEntry& entry = reading.entry;
    entry.formatLong = static_cast<std::int32_t>(header.U32LEAt(Layout::kFormat));
    // The rates' high halves are not taken: the PC sound file's record keeps them 0.
    entry.sampleRateLow = header.U16LEAt(Layout::kSampleRate);
    entry.byteRateLow = header.U16LEAt(Layout::kByteRate);
    entry.blockAlign = static_cast<std::int16_t>(header.U16LEAt(Layout::kBlockAlign));
    entry.bitsPerSample = static_cast<std::int16_t>(header.U16LEAt(Layout::kBitsPerSample));
    if (!HasTag(header, Layout::kDataTag, kWaveDataTag)) return reading;
    entry.dataLength = static_cast<std::int32_t>(header.U32LEAt(Layout::kDataLength));
    if (entry.dataLength == 0) return reading;
    reading.verdict = WaveHeaderVerdict::Accepted;
    return reading;
}

WaveHeaderReading ReadWaveFileHeader(const std::filesystem::path& path) {
    std::string whyNot;
    const auto in = rt::BinaryStream::OpenForReading(path, &whyNot);
    if (in) return ReadWaveHeader(*in);
    // Only the open tells why it failed; what is there now tells whether the item is a file
    // at all (a socket's open fails where a pipe's gives one to look at).
    const rt::FileStatus now = rt::Examine(path);
    if (!now.Failed() && now.kind != rt::FileKind::kPlainFile) return {};
    WaveHeaderReading reading;
    reading.verdict = WaveHeaderVerdict::Unreadable;
    // A file there that would not open says why; a failure to examine it, why not known.
    reading.problem = now.Failed() ? rt::CannotExamineText(path, now.error) : whyNot;
    return reading;
}

ScannedWaveTable::ScannedWaveTable() : slots_(static_cast<std::size_t>(kMaxSoundEntries) + 1) {}

bool ScannedWaveTable::TakeSlot() {
    if (waveCount_ >= kMaxSoundEntries) return false;
    ++waveCount_;
    return true;
}

void ScannedWaveTable::GiveBackSlot() {
    if (waveCount_ > 0) --waveCount_;
}

ScannedWave& ScannedWaveTable::Current() {
    return slots_.at(static_cast<std::size_t>(waveCount_));
}

const ScannedWave& ScannedWaveTable::Slot(std::int32_t k) const {
    return slots_.at(static_cast<std::size_t>(k));
}

PcEntryTable ScannedWaveTable::Entries() const {
    PcEntryTable table(waveCount_);
    for (std::int32_t k = 1; k <= waveCount_; ++k) table[k - 1] = Slot(k).entry;
    SetPcDataOffsets(table, waveCount_);
    return table;
}

WaveSamples OpenWaveSamples(const ScannedWave& slot) {
    WaveSamples samples;
    const std::int32_t length = slot.entry.dataLength;
    if (length < 0) {
        samples.problem = "its data length " + rt::Str(length) + " is negative.";
        return samples;
    }
    // A special file (a pipe) could make the open wait forever: only plain files are opened.
    const rt::FolderItem file(slot.wavePath);
    const rt::FileStatus status = rt::Examine(file.Path());
    std::unique_ptr<rt::BinaryStream> in;
    std::string whyNot;
    if (status.Failed()) {
        samples.problem = rt::CannotExamineText(file.Path(), status.error);
    } else if (slot.wavePath.empty() || status.kind == rt::FileKind::kMissing) {
        samples.problem = "the file no longer exists.";
    } else if (status.kind == rt::FileKind::kFolder) {
        samples.problem = "it is a folder now.";
    } else if (status.kind != rt::FileKind::kPlainFile) {
        samples.problem = "it is no plain file now.";
    } else if (in = file.OpenAsBinaryFile(&whyNot); !in) {
        samples.problem = whyNot;
    }
    if (!in) return samples;
    if (!slot.header.empty()) {
        if (in->Identity() != slot.identity) {
            samples.problem = "it was replaced by another file since the folder was read.";
            return samples;
        }
        const rt::Bytes header = in->Read(kWaveHeaderSize);
        if (in->ReadFailed()) {
            samples.problem = in->ReadError();
            return samples;
        }
        if (header != slot.header) {
            samples.problem = "its header changed since the folder was read.";
            return samples;
        }
    }
    const std::int64_t held = std::max<std::int64_t>(0, in->Length() - kWaveHeaderSize);
    if (held < length) {
        samples.problem = SamplesCutShortText(length - held);
        return samples;
    }
    in->SetPosition(kWaveHeaderSize);
    samples.stream = std::move(in);
    return samples;
}

std::optional<SlotProblem> FindRepackProblem(const ScannedWaveTable& waves) {
    const std::int32_t count = waves.WaveCount();
    std::int64_t offset = kPcHeaderSize + std::int64_t{kPcRecordSize} * count;
    for (std::int32_t k = 1; k <= count; ++k) {
        const ScannedWave& slot = waves.Slot(k);
        WaveSamples samples = OpenWaveSamples(slot);
        if (!samples.stream) return SlotProblem{k, samples.problem};
        samples.stream->Close();
        if (!FitsInt32(offset)) {
            return SlotProblem{k, "its samples would begin at byte " + rt::Str(offset) +
                                      ", beyond the 2 GB that the PC sound file's 32-bit "
                                      "offsets reach."};
        }
        offset += slot.entry.dataLength;
    }
    return std::nullopt;
}

}  // namespace zerl
