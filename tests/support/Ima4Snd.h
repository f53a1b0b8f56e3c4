#pragma once

// IMA 4:1 sounds in 'snd ' resources as Mac tools write them, made and read here from the
// published layouts alone, sharing nothing with the program's code: the program never decodes
// these sounds, so tests need a reader of their own to know that a fixture is a sound at all.
//
// The resource: format 1, one sampled-sound data type, one buffer command whose param2 points at
// a compressed sampled-sound header (encode 0xFE, format 'ima4', compressionID -2), then the
// packets. A packet holds 64 samples of one channel in 34 bytes: a big-endian word whose upper
// nine bits are the predictor's and whose lower seven the step index, then 32 bytes of 4-bit
// codes, the low nibble first. Stereo packets alternate, left first; numFrames counts packets of
// every channel together.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace ima4snd {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kPacketBytes = 34;
constexpr std::size_t kPacketSamples = 64;

inline constexpr std::array<int, 89> kStepSizes = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
inline constexpr std::array<int, 8> kIndexSteps = {-1, -1, -1, -1, 2, 4, 6, 8};

// One channel's decoder state, which the encoder mirrors code by code.
struct ChannelState {
    int predictor = 0;
    int index = 0;

    // Takes one 4-bit code: the predictor moves by the step's eighth plus the parts the code's
    // three low bits choose, down when its high bit is set.
    void Take(int code) {
        const int step = kStepSizes[static_cast<std::size_t>(index)];
        int difference = step >> 3;
        if (code & 4) difference += step;
        if (code & 2) difference += step >> 1;
        if (code & 1) difference += step >> 2;
        predictor += (code & 8) ? -difference : difference;
        predictor = std::clamp(predictor, -32768, 32767);
        index = std::clamp(index + kIndexSteps[static_cast<std::size_t>(code & 7)], 0, 88);
    }
};

// The big-endian IEEE 754 80-bit extended number of a positive whole rate, as AIFF and the
// sound headers hold it.
inline std::array<std::uint8_t, 10> Extended80(std::uint32_t rate) {
    std::array<std::uint8_t, 10> out{};
    int exponent = 31;
    while (!(rate & (1u << exponent))) --exponent;
    const std::uint64_t mantissa = static_cast<std::uint64_t>(rate) << (63 - exponent);
    const int biased = 16383 + exponent;
    out[0] = static_cast<std::uint8_t>(biased >> 8);
    out[1] = static_cast<std::uint8_t>(biased);
    for (int i = 0; i < 8; ++i) out[2 + i] = static_cast<std::uint8_t>(mantissa >> (56 - 8 * i));
    return out;
}

inline void Be(Bytes& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One packet of 64 samples of one channel, from the state the previous packet left; the state
// goes on from what the decoder will have.
inline Bytes EncodePacket(const std::vector<std::int16_t>& samples, ChannelState& state) {
    // The decoder starts from the predictor's upper nine bits only.
    const auto word =
        static_cast<std::uint16_t>((static_cast<std::uint16_t>(state.predictor) & 0xFF80) |
                                   static_cast<std::uint16_t>(state.index));
    state.predictor = static_cast<std::int16_t>(word & 0xFF80);
    Bytes packet;
    Be(packet, word, 2);
    packet.resize(kPacketBytes, 0);
    for (std::size_t i = 0; i < kPacketSamples; ++i) {
        int rest = samples[i] - state.predictor;
        int code = 0;
        if (rest < 0) {
            code = 8;
            rest = -rest;
        }
        int step = kStepSizes[static_cast<std::size_t>(state.index)];
        for (const int bit : {4, 2, 1}) {
            if (rest >= step) {
                code |= bit;
                rest -= step;
            }
            step >>= 1;
        }
        state.Take(code);
        packet[2 + i / 2] |= static_cast<std::uint8_t>(i % 2 == 0 ? code : code << 4);
    }
    return packet;
}

// The packets of interleaved samples, whose count per channel is a multiple of 64.
inline Bytes EncodeIma4(const std::vector<std::int16_t>& interleaved, std::size_t channels) {
    // A start at the first sample with a step near the signal's, so that the first samples
    // need not wait for the predictor to get there.
    std::vector<ChannelState> states(channels);
    for (std::size_t channel = 0; channel < channels && channel < interleaved.size(); ++channel) {
        states[channel].predictor = interleaved[channel];
        states[channel].index = 40;
    }
    Bytes packets;
    const std::size_t frames = interleaved.size() / channels;
    for (std::size_t first = 0; first + kPacketSamples <= frames; first += kPacketSamples) {
        for (std::size_t channel = 0; channel < channels; ++channel) {
            std::vector<std::int16_t> samples;
            for (std::size_t i = 0; i < kPacketSamples; ++i) {
                samples.push_back(interleaved[(first + i) * channels + channel]);
            }
            const Bytes packet = EncodePacket(samples, states[channel]);
            packets.insert(packets.end(), packet.begin(), packet.end());
        }
    }
    return packets;
}

// A 'snd ' resource with a compressed header of that format and compression ID (the format's
// four characters, or four zero bytes) at a whole rate below 65536 Hz, and numFrames frames of
// compressed data.
inline Bytes CompressedSndResource(const char (&format)[5], std::int16_t compressionId,
                                   std::size_t channels, std::uint32_t rate,
                                   std::uint32_t numFrames, const Bytes& data) {
    Bytes out;
    Be(out, 1, 2);                            // format 1
    Be(out, 1, 2);                            // one data type
    Be(out, 5, 2);                            // sampled sound
    Be(out, channels == 2 ? 0xC0 : 0x80, 4);  // initStereo or initMono
    Be(out, 1, 2);                            // one command
    Be(out, 0x8051, 2);                       // bufferCmd, param2 an offset
    Be(out, 0, 2);
    Be(out, 20, 4);  // the header follows
    Be(out, 0, 4);   // samplePtr
    Be(out, channels, 4);
    Be(out, std::uint64_t{rate} << 16, 4);  // 16.16 fixed
    Be(out, 0, 4);                          // loopStart
    Be(out, 0, 4);                          // loopEnd
    out.push_back(0xFE);                    // compressed header
    out.push_back(60);                      // baseFrequency
    Be(out, numFrames, 4);
    const auto aiffRate = Extended80(rate);
    out.insert(out.end(), aiffRate.begin(), aiffRate.end());
    Be(out, 0, 4);  // markerChunk
    out.insert(out.end(), format, format + 4);
    Be(out, 0, 4);                                          // futureUse2
    Be(out, 0, 4);                                          // stateVars
    Be(out, 0, 4);                                          // leftOverSamples
    Be(out, static_cast<std::uint16_t>(compressionId), 2);  // compressionID
    Be(out, 0, 2);                                          // packetSize: the Sound Manager's
    Be(out, 0, 2);                                          // snthID
    Be(out, 16, 2);                                         // sampleSize once decoded
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The IMA 4:1 'snd ' resource of interleaved 16-bit samples, with compressionID -2
// (variableCompression) as Mac tools write it.
inline Bytes Ima4SndResource(const std::vector<std::int16_t>& interleaved, std::size_t channels,
                             std::uint32_t rate) {
    const Bytes packets = EncodeIma4(interleaved, channels);
    const auto frames = static_cast<std::uint32_t>(packets.size() / (kPacketBytes * channels));
    return CompressedSndResource("ima4", -2, channels, rate, frames, packets);
}

// A sine of the given period and amplitude, the same in every channel but shifted by a quarter
// period per channel.
inline std::vector<std::int16_t> Sine(std::size_t frames, std::size_t channels, double period,
                                      double amplitude) {
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i < frames; ++i) {
        for (std::size_t channel = 0; channel < channels; ++channel) {
            const double phase =
                2 * std::numbers::pi *
                (static_cast<double>(i) / period + 0.25 * static_cast<double>(channel));
            samples.push_back(static_cast<std::int16_t>(std::lround(amplitude * std::sin(phase))));
        }
    }
    return samples;
}

// What the reader found: the header's figures and the decoded samples, or why it found none.
struct Ima4Sound {
    std::string error;  // empty when read
    std::uint64_t headerOffset = 0;
    std::uint32_t channels = 0;
    std::uint32_t rate = 0;  // integer part
    std::string format;
    int compressionId = 0;
    std::uint32_t packets = 0;  // numFrames
    std::vector<std::int16_t> samples;
};

inline std::uint64_t BeAt(std::span<const std::uint8_t> bytes, std::uint64_t at, int width) {
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | bytes[at + static_cast<std::uint64_t>(i)];
    return value;
}

// Reads a 'snd ' resource of format 1 or 2 whose first sound or buffer command points at a
// compressed IMA 4:1 header, and decodes its packets. Every offset is checked.
inline Ima4Sound ReadIma4Snd(std::span<const std::uint8_t> resource) {
    Ima4Sound sound;
    const auto fits = [&](std::uint64_t at, std::uint64_t size) {
        return at <= resource.size() && size <= resource.size() - at;
    };
    const auto fail = [&](const std::string& why) {
        sound.error = why;
        return sound;
    };
    if (!fits(0, 4)) return fail("no resource header");
    std::uint64_t at = 0;
    const std::uint64_t format = BeAt(resource, 0, 2);
    if (format == 1) {
        at = 4 + 6 * BeAt(resource, 2, 2);  // data types of six bytes
    } else if (format == 2) {
        at = 4;  // after the reference count
    } else {
        return fail("format " + std::to_string(format));
    }
    if (!fits(at, 2)) return fail("no command count");
    const std::uint64_t commands = BeAt(resource, at, 2);
    at += 2;
    std::uint64_t header = 0;
    bool found = false;
    for (std::uint64_t i = 0; i < commands && !found && fits(at, 8); ++i, at += 8) {
        const std::uint64_t command = BeAt(resource, at, 2) & 0x7FFF;
        if (command == 0x50 || command == 0x51) {
            header = BeAt(resource, at + 4, 4);
            found = true;
        }
    }
    if (!found) return fail("no sound or buffer command");
    if (!fits(header, 64)) return fail("the header does not fit");
    if (resource[header + 20] != 0xFE) return fail("not a compressed header");
    sound.headerOffset = header;
    sound.channels = static_cast<std::uint32_t>(BeAt(resource, header + 4, 4));
    sound.rate = static_cast<std::uint32_t>(BeAt(resource, header + 8, 2));
    sound.packets = static_cast<std::uint32_t>(BeAt(resource, header + 22, 4));
    sound.format.assign(resource.begin() + static_cast<std::ptrdiff_t>(header + 40),
                        resource.begin() + static_cast<std::ptrdiff_t>(header + 44));
    sound.compressionId = static_cast<std::int16_t>(BeAt(resource, header + 56, 2));
    if (sound.format != "ima4") return fail("format '" + sound.format + "'");
    if (sound.channels < 1 || sound.channels > 2) return fail("channels");
    const std::uint64_t frameBytes = kPacketBytes * sound.channels;
    if (!fits(header + 64, std::uint64_t{sound.packets} * frameBytes)) {
        return fail("the packets do not fit");
    }
    sound.samples.resize(std::uint64_t{sound.packets} * kPacketSamples * sound.channels);
    for (std::uint64_t frame = 0; frame < sound.packets; ++frame) {
        for (std::uint64_t channel = 0; channel < sound.channels; ++channel) {
            const std::uint64_t packet = header + 64 + frame * frameBytes + channel * kPacketBytes;
            const std::uint64_t word = BeAt(resource, packet, 2);
            ChannelState state;
            state.predictor = static_cast<std::int16_t>(word & 0xFF80);
            state.index = std::min(static_cast<int>(word & 0x7F), 88);
            for (std::uint64_t i = 0; i < kPacketSamples; ++i) {
                const std::uint8_t pair = resource[packet + 2 + i / 2];
                state.Take(i % 2 == 0 ? pair & 0x0F : pair >> 4);
                sound.samples[(frame * kPacketSamples + i) * sound.channels + channel] =
                    static_cast<std::int16_t>(state.predictor);
            }
        }
    }
    return sound;
}

}  // namespace ima4snd
