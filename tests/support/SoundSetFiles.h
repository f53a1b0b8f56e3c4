#pragma once

// Sound sets written byte by byte for the scripted runs of the two conversions: Mac sound files
// of 'snd ' images and PC sound files, and what each conversion must make of them.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace soundset {

using Bytes = std::vector<std::uint8_t>;

inline void U8(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
}
inline void Be16(Bytes& out, std::int64_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    U8(out, bits >> 8);
    U8(out, bits);
}
inline void Be32(Bytes& out, std::int64_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) U8(out, bits >> shift);
}
inline void Le16(Bytes& out, std::int64_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    U8(out, bits);
    U8(out, bits >> 8);
}
inline void Le32(Bytes& out, std::int64_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) U8(out, bits >> shift);
}
inline void Zeros(Bytes& out, std::size_t count) {
    out.insert(out.end(), count, 0);
}

// Sample bytes that differ from entry to entry.
inline Bytes Samples(std::size_t count, std::uint32_t seed) {
    Bytes bytes;
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes.push_back(static_cast<std::uint8_t>(state >> 24));
    }
    return bytes;
}

// One entry of a Mac sound file. initOptions 0xC0 gives an extended header, 0xE0 an extended
// header followed by 28 more bytes before the samples, anything else a standard header.
struct MacSound {
    std::uint32_t initOptions = 0xA0;
    std::int32_t rate = 22050;  // integer part of the header's sampleRate
    std::int32_t byteRate = 0;  // extended only: the AIFF rate field as a u32
    std::int32_t bits = 8;      // extended only: sampleSize
    Bytes samples;
};

// One entry of a PC sound file as its record holds it.
struct PcSound {
    std::int32_t channels = 1;
    std::int32_t rate = 22050;
    std::int32_t byteRate = 22050;
    std::int32_t blockAlign = 1;
    std::int32_t bits = 8;
    std::int32_t unknown7 = 0;
    Bytes samples;
};

inline bool IsExtended(std::uint32_t initOptions) {
    return initOptions == 0xC0 || initOptions == 0xE0;
}

// A PC sound file's entries as large and as mixed as the game's: 323 of them, 8-bit mono of
// odd and even lengths at 22050 and 11025 Hz; 16-bit stereo of block alignment 4 whose byte rate
// needs more than 16 bits, and of block alignment 2; one record of block alignment 0, one with
// unknown7 set and one entry without samples.
inline std::vector<PcSound> PcGameSet() {
    std::vector<PcSound> sounds(323);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        PcSound& sound = sounds[i];
        sound.samples = Samples(10 + i % 41, static_cast<std::uint32_t>(2000 + i));
        if (i % 2) sound.rate = sound.byteRate = 11025;
        if (i % 40 == 5) {
            sound = {2, 44100, 176400, 4, 16, 0, Samples(400 + 4 * (i % 4), 5)};
        } else if (i % 40 == 9) {
            sound = {2, 11025, 44100, 2, 16, 0, Samples(61, 9)};
        } else if (i == 17) {
            sound.blockAlign = 0;
        } else if (i == 20) {
            sound.unknown7 = 0x1234;
        } else if (i == 77) {
            sound.samples.clear();
        }
    }
    return sounds;
}

// The 'snd ' image: resource header with one buffer command, then the sound header, as the
// Mac OS Sound Manager lays them out.
inline Bytes MacImage(const MacSound& sound) {
    Bytes image;
    Be16(image, 1);  // format 1
    Be16(image, 1);  // one data type
    Be16(image, 5);  // sampled sound
    Be32(image, sound.initOptions);
    Be16(image, 1);       // one command
    Be16(image, 0x8051);  // bufferCmd, param2 is an offset
    Be16(image, 0);
    Be32(image, 20);  // the sound header follows
    const auto length = static_cast<std::int64_t>(sound.samples.size());
    Be32(image, 0);  // samplePtr
    if (!IsExtended(sound.initOptions)) {
        Be32(image, length);
        Be16(image, sound.rate);
        Be16(image, 0);
        Be32(image, 0);       // loopStart
        Be32(image, length);  // loopEnd
        U8(image, 0x00);      // standard encoding
        U8(image, 60);
    } else {
        Be32(image, 2);  // numChannels
        Be16(image, sound.rate);
        Be16(image, 0);
        Be32(image, 0);           // loopStart
        Be32(image, length / 2);  // loopEnd
        U8(image, 0xFF);          // extended encoding
        U8(image, 60);
        Be32(image, length / 2);  // numFrames
        Be32(image, sound.byteRate);
        Zeros(image, 6);
        Zeros(image, 12);  // marker, instrument, AES
        Be16(image, sound.bits);
        Zeros(image, 14);  // futureUse1 to 4
        if (sound.initOptions == 0xE0) image.insert(image.end(), 28, 0xEE);
    }
    image.insert(image.end(), sound.samples.begin(), sound.samples.end());
    return image;
}

// Count, table of (offset from the data area, size), then the images back to back.
inline Bytes MacSoundFile(const std::vector<MacSound>& sounds) {
    std::vector<Bytes> images;
    for (const MacSound& sound : sounds) images.push_back(MacImage(sound));
    Bytes file;
    Be32(file, static_cast<std::int64_t>(images.size()));
    std::int64_t offset = 0;
    for (const Bytes& image : images) {
        Be32(file, offset);
        Be32(file, static_cast<std::int64_t>(image.size()));
        offset += static_cast<std::int64_t>(image.size());
    }
    for (const Bytes& image : images) file.insert(file.end(), image.begin(), image.end());
    return file;
}

// Header (count, 69, 0, 0), the 28-byte records, then the samples. Offsets follow the layout
// unless dataOffsets gives them.
inline Bytes PcSoundFile(const std::vector<PcSound>& sounds,
                         const std::vector<std::int64_t>& dataOffsets = {}) {
    Bytes file;
    const auto count = static_cast<std::int64_t>(sounds.size());
    Le32(file, count);
    Le32(file, 69);
    Le32(file, 0);
    Le32(file, 0);
    std::int64_t offset = 16 + 28 * count;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const PcSound& sound = sounds[i];
        Le32(file, static_cast<std::int64_t>(sound.samples.size()));
        Le32(file, i < dataOffsets.size() ? dataOffsets[i] : offset);
        Le16(file, 1);  // PCM
        Le16(file, sound.channels);
        Le32(file, sound.rate);
        Le32(file, sound.byteRate);
        Le16(file, sound.blockAlign);
        Le16(file, sound.bits);
        Le32(file, sound.unknown7);
        offset += static_cast<std::int64_t>(sound.samples.size());
    }
    for (const PcSound& sound : sounds) {
        file.insert(file.end(), sound.samples.begin(), sound.samples.end());
    }
    return file;
}

// The dataOffsets of the layout PcSoundFile writes, but entry stray's is strayOffset.
inline std::vector<std::int64_t> OffsetsWithStray(const std::vector<PcSound>& sounds,
                                                  std::size_t stray, std::int64_t strayOffset) {
    std::vector<std::int64_t> offsets;
    std::int64_t offset = 16 + 28 * static_cast<std::int64_t>(sounds.size());
    for (const PcSound& sound : sounds) {
        offsets.push_back(offsets.size() == stray ? strayOffset : offset);
        offset += static_cast<std::int64_t>(sound.samples.size());
    }
    return offsets;
}

// What "Convert MAC to PC" makes of an image: standard headers become 8-bit mono with the
// sample rate as byte rate; extended ones two channels of block alignment 2.
inline PcSound PcOf(const MacSound& sound) {
    PcSound pc;
    pc.rate = sound.rate & 0xFFFF;
    pc.samples = sound.samples;
    if (IsExtended(sound.initOptions)) {
        pc.channels = 2;
        pc.byteRate = sound.byteRate & 0xFFFF;
        pc.blockAlign = 2;
        pc.bits = sound.bits;
    } else {
        pc.byteRate = pc.rate;
    }
    return pc;
}

// What "Convert PC to MAC" makes of a record: block alignment 1 gets the standard header,
// anything else the extended one.
inline MacSound MacOf(const PcSound& sound) {
    MacSound mac;
    mac.initOptions = sound.blockAlign == 1 ? 0xA0 : 0xC0;
    mac.rate = sound.rate;
    mac.byteRate = sound.byteRate;
    mac.bits = sound.bits;
    mac.samples = sound.samples;
    return mac;
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An entry number as the lists' first column shows it: at least three digits.
inline std::string EntryNumber(std::size_t i) {
    std::string text = std::to_string(i);
    if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
    return text;
}

// Hexadecimal as the entry lists show it: upper case, 32-bit two's complement.
inline std::string Hex(std::int64_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X",
                  static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return text;
}

}  // namespace soundset
