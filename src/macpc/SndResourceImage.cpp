/*
 * Maps between Mac 'snd ' format-1 images and PC sound records, in both directions.
 * SndImageToPcEntry classifies an image by its initOptions (SoundHeaderKindOf), takes its header
 * size from SamplesStart and builds a PcEntry from the header words the caller read. MakeSndHeader
 * goes the other way: it writes a big-endian standard header when blockAlign is 1 and an extended
 * one otherwise. SndHeaderSize makes that same choice, so it gives the length of the bytes
 * MakeSndHeader returns.
 */
#include "macpc/SndResourceImage.h"

#include "macpc/WrappedInt32.h"
#include "runtime/ByteOrder.h"

namespace zerl {
namespace {

constexpr std::int32_t kSndFormat1 = 1;
constexpr std::int32_t kSampledSoundDataType = 5;
constexpr std::int32_t kBufferCommandWithOffset = 0x8051;
constexpr std::uint32_t kEncodeStandard = 0x00;
constexpr std::uint32_t kEncodeExtended = 0xFF;
constexpr std::uint32_t kBaseNoteMiddleC = 60;
constexpr std::int32_t kExtendedChannelCount = 2;

}  // namespace

// Only exact values match: 0xC1, for example, reads as Standard.
SoundHeaderKind SoundHeaderKindOf(std::uint32_t initOptions) {
    if (initOptions == kInitOptionsExtended) return SoundHeaderKind::Extended;
    if (initOptions == kInitOptionsExtendedE0) return SoundHeaderKind::ExtendedE0;
    return SoundHeaderKind::Standard;
}

std::int32_t SamplesStart(SoundHeaderKind kind) {
    switch (kind) {
        case SoundHeaderKind::Extended:
            return kExtendedSndHeaderSize;
        case SoundHeaderKind::ExtendedE0:
            return kExtendedE0SndHeaderSize;
        case SoundHeaderKind::Standard:
            break;
    }
    // Standard, and any value outside the enum, ends up here.
    return kStandardSndHeaderSize;
}

std::int32_t SndHeaderSize(const PcEntry& entry) {
    return entry.blockAlign == 1 ? kStandardSndHeaderSize : kExtendedSndHeaderSize;
}

rt::Bytes MakeSndHeader(const PcEntry& entry) {
    const bool standard = entry.blockAlign == 1;
    rt::BigEndianWriter out;
    // Resource header: format 1, one data type (sampled sound), one buffer command.
    out.U16(kSndFormat1);
    out.U16(1);
    out.U16(kSampledSoundDataType);
    // SoundHeaderKindOf reads 0xA0 back as Standard and 0xC0 as Extended, so a written image never
    // reads back as ExtendedE0.
    out.U32(standard ? kInitOptionsStandard : kInitOptionsExtended);
    out.U16(1);
    out.U16(kBufferCommandWithOffset);
    out.U16(0);
    out.U32(kImageSoundHeaderByte);

    // The PC rate's low half becomes the integer part, its high half the fraction.
    const auto sampleRate = [&] {
        out.U16(entry.sampleRateLow);
        out.U16(entry.sampleRateHigh);
    };
    if (standard) {
        out.U32(0);  // samplePtr
        // For 8-bit mono, sample bytes and frames are the same count.
        out.U32(entry.dataLength);
        sampleRate();
        out.U32(0);                 // loopStart
        out.U32(entry.dataLength);  // loopEnd
        out.U8(kEncodeStandard);
        out.U8(kBaseNoteMiddleC);
        return out.Take();
    }

    // Two bytes per frame: dataLength 1001 gives 500 frames, and the odd byte is not counted.
    const std::int32_t frames = entry.dataLength / 2;  // truncates toward zero
    out.U32(0);                                        // samplePtr
    // The channel count is 2 whatever formatLong's high half holds.
    out.U32(kExtendedChannelCount);
    sampleRate();
    out.U32(0);       // loopStart
    out.U32(frames);  // loopEnd
    out.U8(kEncodeExtended);
    out.U8(kBaseNoteMiddleC);
    out.U32(frames);  // numFrames
    // AIFFSampleRate: the PC byte rate as a plain big-endian integer, then six zero bytes.
    out.U16(entry.byteRateHigh);
    out.U16(entry.byteRateLow);
    out.U32(0);
    out.U16(0);
    out.U32(0);                    // markerChunk
    out.U32(0);                    // instrumentChunks
    out.U32(0);                    // AESRecording
    out.U16(entry.bitsPerSample);  // sampleSize
    out.U16(0);                    // futureUse1
    out.U32(0);                    // futureUse2
    out.U32(0);                    // futureUse3
    out.U32(0);                    // futureUse4
    return out.Take();
}

SndImageSlot SndImageToPcEntry(std::int32_t imageSize, const SndImageFields& fields) {
    SndImageSlot slot;
    slot.kind = SoundHeaderKindOf(fields.initOptions);
    slot.headerSize = SamplesStart(slot.kind);
    PcEntry& entry = slot.entry;
    // An image of 1000 bytes with an 84-byte header gives 916; an image shorter than its header
    // gives a negative length.
    entry.dataLength = Wrap32(std::int64_t{imageSize} - slot.headerSize);
    // Only the integer part is kept; sampleRateHigh stays 0.
    entry.sampleRateLow = fields.sampleRateWord;
    if (slot.kind == SoundHeaderKind::Standard) {
        slot.mono = true;
        entry.formatLong = 0x10001;  // format 1, one channel
        // At one byte per frame, the byte rate equals the sample rate.
        entry.byteRateLow = fields.sampleRateWord;
        entry.blockAlign = 1;
        entry.bitsPerSample = 8;
    } else {
        slot.mono = false;
        entry.formatLong = 0x20001;  // format 1, two channels
        // This is the second AIFF word, where MakeSndHeader puts byteRateLow; byteRateHigh stays
        // 0.
        entry.byteRateLow = fields.aiffRateWord;
        entry.blockAlign = 2;
        entry.bitsPerSample = fields.sampleSizeWord;
    }
    return slot;
}

}  // namespace zerl
