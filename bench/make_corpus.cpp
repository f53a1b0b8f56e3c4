// Writes a realistic sound set for the benchmarks: a Mac sound file 'CC Sounds' (or, with
// --pc, the PC sound file that converting it gives), mostly 8-bit mono effects and speech of
// 0.2 to 3 s at 22.05 kHz with standard headers, and a few 16-bit stereo music entries with
// extended headers that take up the rest of the requested size. The content is pseudo-random
// but sound-like and the same for the same arguments. One entry is in memory at a time.
//
//   zerl_make_corpus [--entries N] [--total-mb M] [--music K] [--pc] OUTPUT
//
// N entries (default 323, at most 1400) of about M megabytes (10^6 bytes) in all (default 25;
// the effects and speech keep their lengths, the music takes what is left). K of the entries
// are music (default 3 for every 323 entries, at least 1); more of them make each one smaller.
// The game's set is the default; the large set is --entries 1400 --total-mb 1024.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "macpc/MacSoundFile.h"
#include "macpc/PcSoundFile.h"
#include "macpc/SndResourceImage.h"
#include "macpc/SoundSetConstants.h"
#include "runtime/BinaryStream.h"

namespace {

using zerl::PcEntry;

constexpr std::int32_t kEffectRate = 22050;
constexpr std::int32_t kMusicRate = 11025;    // its byte rate, 44100, fits the 16-bit rate word
constexpr std::int32_t kMusicFrameBytes = 4;  // 16-bit stereo
constexpr std::int64_t kMinMusicBytes = 64 * 1024;
constexpr std::int32_t kMusicPer323 = 3;

// splitmix64: small, fast and the same everywhere.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
    double Between(double low, double high) { return low + (high - low) * Unit(); }
    double Noise() { return Unit() * 2.0 - 1.0; }

  private:
    std::uint64_t state_;
};

enum class Kind { Effect, Speech, Music };

struct Plan {
    Kind kind;
    std::int32_t dataLength;
    std::uint64_t seed;
};

const std::array<double, 4096>& SineTable() {
    static const std::array<double, 4096> table = [] {
        std::array<double, 4096> t{};
        for (std::size_t i = 0; i < t.size(); ++i) {
            t[i] = std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / 4096.0);
        }
        return t;
    }();
    return table;
}

// A sine oscillator by table lookup; phase in cycles.
struct Oscillator {
    double phase = 0;
    double step = 0;
    double Next() {
        const double value = SineTable()[static_cast<std::size_t>(phase * 4096.0) & 4095];
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
        return value;
    }
};

// Two-pole resonator, for formants and body.
struct Resonator {
    double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
    Resonator(double frequency, double bandwidth, double rate) {
        const double r = std::exp(-std::numbers::pi * bandwidth / rate);
        a1 = 2.0 * r * std::cos(2.0 * std::numbers::pi * frequency / rate);
        a2 = -r * r;
        gain = 1.0 - r;
    }
    double Next(double x) {
        const double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// 8-bit unsigned samples (silence 0x80) of a signal brought to a peak of 90 %, as a sound
// designer would have left it.
void AppendUnsigned8(const std::vector<double>& signal, rt::Bytes& out) {
    double peak = 1e-9;
    for (const double x : signal) peak = std::max(peak, std::fabs(x));
    const double gain = 0.9 / peak;
    for (const double x : signal) {
        out.push_back(static_cast<std::uint8_t>(std::lround(x * gain * 127.0) + 128));
    }
}

// Shots, explosions, engines: filtered noise bursts with a decaying ringing body.
void MakeEffect(Random& random, std::vector<double>& out, std::size_t count) {
    const double rate = kEffectRate;
    Resonator body(random.Between(60, 900), random.Between(40, 300), rate);
    Oscillator hum{0, random.Between(40, 160) / rate};
    const double humLevel = random.Between(0, 0.3);
    double burst = 0, lowpass = 0;
    const double decay = std::exp(-1.0 / (rate * random.Between(0.02, 0.4)));
    const double smoothing = random.Between(0.05, 0.6);
    const double burstsPerSecond = random.Between(0.5, 12);
    for (std::size_t i = 0; i < count; ++i) {
        if (random.Unit() < burstsPerSecond / rate) burst = random.Between(0.5, 1.0);
        burst *= decay;
        lowpass += smoothing * (random.Noise() - lowpass);
        const double x = burst * lowpass;
        out.push_back(0.7 * x + 3.0 * body.Next(x) + humLevel * hum.Next() * 0.3);
    }
}

// Radio calls and shouts: a glottal pulse train through two formants, in syllables.
void MakeSpeech(Random& random, std::vector<double>& out, std::size_t count) {
    const double rate = kEffectRate;
    double pitch = random.Between(90, 220);
    double pulsePhase = 0;
    std::size_t syllableLeft = 0, syllableLength = 1;
    Resonator f1(500, 80, rate), f2(1500, 120, rate);
    for (std::size_t i = 0; i < count; ++i) {
        if (syllableLeft == 0) {
            syllableLength = static_cast<std::size_t>(rate * random.Between(0.08, 0.3));
            syllableLeft = syllableLength;
            f1 = Resonator(random.Between(300, 900), 80, rate);
            f2 = Resonator(random.Between(900, 2500), 120, rate);
            pitch *= random.Between(0.9, 1.1);
        }
        const double t =
            1.0 - static_cast<double>(syllableLeft) / static_cast<double>(syllableLength);
        const double envelope = std::sin(std::numbers::pi * t);
        --syllableLeft;
        pulsePhase += pitch / rate;
        double excitation = 0.05 * random.Noise();
        if (pulsePhase >= 1.0) {
            pulsePhase -= 1.0;
            excitation += 1.0;
        }
        const double voice = 6.0 * f1.Next(excitation) + 4.0 * f2.Next(excitation);
        out.push_back(envelope * envelope * voice);
    }
}

// Music: a few voices playing chord tones, panned apart, 16-bit big-endian stereo frames.
void MakeMusic(Random& random, rt::Bytes& out, std::size_t frames) {
    const double rate = kMusicRate;
    constexpr int kVoices = 4;
    std::array<Oscillator, kVoices> voices{};
    std::array<double, kVoices> pan{}, level{};
    const double root = random.Between(110, 220);
    const double scale[] = {1.0, 9.0 / 8, 5.0 / 4, 4.0 / 3, 3.0 / 2, 5.0 / 3, 15.0 / 8, 2.0};
    std::size_t noteLeft = 0;
    for (int v = 0; v < kVoices; ++v) pan[v] = random.Unit();
    for (std::size_t i = 0; i < frames; ++i) {
        if (noteLeft == 0) {
            noteLeft = static_cast<std::size_t>(rate * random.Between(0.2, 0.6));
            for (int v = 0; v < kVoices; ++v) {
                const double ratio = scale[random.Next() % 8] * (v == 0 ? 0.5 : 1.0 + v / 2);
                voices[v].step = root * ratio / rate;
                level[v] = random.Between(0.1, 0.25);
            }
        }
        --noteLeft;
        double left = 0, right = 0;
        for (int v = 0; v < kVoices; ++v) {
            const double s = voices[v].Next() * level[v];
            left += s * (1.0 - pan[v]);
            right += s * pan[v];
            level[v] *= 0.99998;
        }
        for (const double channel : {left, right}) {
            const auto sample =
                static_cast<std::int16_t>(std::lround(std::clamp(channel, -1.0, 1.0) * 32767.0));
            const auto bits = static_cast<std::uint16_t>(sample);
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
            out.push_back(static_cast<std::uint8_t>(bits));
        }
    }
}

// The record a Mac header is built from; converting the image gives it back (block
// alignment 2 for the music, as the conversion makes it).
PcEntry RecordOf(const Plan& plan) {
    PcEntry entry;
    entry.dataLength = plan.dataLength;
    if (plan.kind == Kind::Music) {
        entry.formatLong = 0x20001;
        entry.sampleRateLow = kMusicRate;
        entry.byteRateLow = kMusicRate * kMusicFrameBytes;
        entry.blockAlign = 2;
        entry.bitsPerSample = 16;
    } else {
        entry.formatLong = 0x10001;
        entry.sampleRateLow = kEffectRate;
        entry.byteRateLow = kEffectRate;
        entry.blockAlign = 1;
        entry.bitsPerSample = 8;
    }
    return entry;
}

rt::Bytes SamplesOf(const Plan& plan) {
    Random random(plan.seed);
    rt::Bytes samples;
    const auto length = static_cast<std::size_t>(plan.dataLength);
    samples.reserve(length);
    if (plan.kind == Kind::Music) {
        MakeMusic(random, samples, length / kMusicFrameBytes);
        return samples;
    }
    std::vector<double> signal;
    signal.reserve(length);
    if (plan.kind == Kind::Speech) {
        MakeSpeech(random, signal, length);
    } else {
        MakeEffect(random, signal, length);
    }
    AppendUnsigned8(signal, samples);
    return samples;
}

// musicCount below 0: the default share.
std::vector<Plan> MakePlans(std::int32_t entries, double totalMegabytes, std::int32_t musicCount) {
    Random random(0xCC2u * 1000003u + static_cast<std::uint64_t>(entries));
    if (musicCount > entries) musicCount = entries;
    if (entries > 0 && musicCount < 0) {
        musicCount = std::clamp(
            (entries * kMusicPer323 + zerl::kCC2EntryCount / 2) / zerl::kCC2EntryCount, 1, entries);
    }
    std::vector<Plan> plans(static_cast<std::size_t>(entries));
    std::vector<bool> isMusic(plans.size(), false);
    for (std::int32_t k = 0; k < musicCount; ++k) {
        isMusic[static_cast<std::size_t>(std::int64_t{entries} * (k + 1) / (musicCount + 1))] =
            true;
    }
    std::int64_t used = 4 + std::int64_t{8} * entries;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        Plan& plan = plans[i];
        plan.seed = random.Next();
        if (isMusic[i]) {
            plan.kind = Kind::Music;
            used += zerl::kExtendedSndHeaderSize;
            continue;
        }
        plan.kind = random.Unit() < 0.35 ? Kind::Speech : Kind::Effect;
        plan.dataLength = static_cast<std::int32_t>(kEffectRate * random.Between(0.2, 3.0));
        used += zerl::kStandardSndHeaderSize + plan.dataLength;
    }
    if (musicCount > 0) {
        const auto target = static_cast<std::int64_t>(totalMegabytes * 1e6);
        std::int64_t each = std::max(kMinMusicBytes, (target - used) / musicCount);
        each = std::min<std::int64_t>(each, INT32_MAX - zerl::kExtendedSndHeaderSize);
        each -= each % kMusicFrameBytes;
        for (Plan& plan : plans) {
            if (plan.kind == Kind::Music) plan.dataLength = static_cast<std::int32_t>(each);
        }
    }
    return plans;
}

// What converting the Mac image gives: the header words as the conversion reads them.
PcEntry ConvertedRecordOf(const Plan& plan) {
    const PcEntry record = RecordOf(plan);
    zerl::SndImageFields fields;
    fields.initOptions =
        record.blockAlign == 1 ? zerl::kInitOptionsStandard : zerl::kInitOptionsExtended;
    fields.sampleRateWord = static_cast<std::int16_t>(record.sampleRateLow);
    fields.aiffRateWord = static_cast<std::int16_t>(record.byteRateLow);
    fields.sampleSizeWord = static_cast<std::int16_t>(record.bitsPerSample);
    return zerl::SndImageToPcEntry(record.dataLength + zerl::SndHeaderSize(record), fields).entry;
}

[[noreturn]] void Usage(const char* why) {
    if (why) std::fprintf(stderr, "zerl_make_corpus: %s\n", why);
    std::fprintf(
        stderr, "usage: zerl_make_corpus [--entries N] [--total-mb M] [--music K] [--pc] OUTPUT\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::int32_t entries = zerl::kCC2EntryCount;
    double totalMegabytes = 25;
    std::int32_t musicCount = -1;
    bool pc = false;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pc") {
            pc = true;
        } else if (arg == "--entries" || arg == "--total-mb" || arg == "--music") {
            if (i + 1 >= argc) Usage("a number must follow --entries, --total-mb and --music");
            char* end = nullptr;
            const double value = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(value >= 0)) Usage("not a number of 0 or more");
            if (arg == "--entries") {
                if (value > zerl::kMaxSoundEntries || value != std::floor(value)) {
                    Usage("--entries takes a whole number from 0 to 1400");
                }
                entries = static_cast<std::int32_t>(value);
            } else if (arg == "--music") {
                if (value > zerl::kMaxSoundEntries || value != std::floor(value)) {
                    Usage("--music takes a whole number from 0 to 1400");
                }
                musicCount = static_cast<std::int32_t>(value);
            } else {
                totalMegabytes = value;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            Usage(("unknown option " + arg).c_str());
        } else if (output.empty()) {
            output = arg;
        } else {
            Usage("only one output file");
        }
    }
    if (output.empty()) Usage("no output file");

    const std::vector<Plan> plans = MakePlans(entries, totalMegabytes, musicCount);
    auto out = pc ? rt::BinaryStream::CreateForWriting(output, "????", "Zerl")
                  : rt::BinaryStream::CreateForWriting(output, "SOUN", "Zerl");
    if (!out) {
        std::fprintf(stderr, "zerl_make_corpus: cannot create '%s'\n", output.c_str());
        return 1;
    }
    const auto planOf = [&](std::int32_t i) -> const Plan& {
        return plans[static_cast<std::size_t>(i)];
    };
    std::int64_t largest = 0;
    for (const Plan& plan : plans) largest = std::max<std::int64_t>(largest, plan.dataLength);

    if (pc) {
        zerl::PcEntryTable table(entries);
        for (std::int32_t i = 0; i < entries; ++i) table[i] = ConvertedRecordOf(planOf(i));
        zerl::SetPcDataOffsets(table, entries);
        zerl::WritePcSoundFile(
            *out, entries, table,
            [&](std::int32_t i) -> std::optional<rt::Bytes> { return SamplesOf(planOf(i)); }, {});
    } else {
        std::vector<std::int32_t> sizes;
        for (const Plan& plan : plans) {
            sizes.push_back(plan.dataLength + zerl::SndHeaderSize(RecordOf(plan)));
        }
        zerl::WriteMacSoundFile(*out, entries, sizes,
                                [&](std::int32_t i) {
                                    // Moved in, not listed in braces: an initializer list would
                                    // copy the samples.
                                    zerl::ImagePieces pieces;
                                    pieces.push_back(zerl::MakeSndHeader(RecordOf(planOf(i))));
                                    pieces.push_back(SamplesOf(planOf(i)));
                                    return pieces;
                                },
                                false, {});
    }
    const std::int64_t written = out->Position();
    if (!out->Close()) {
        std::fprintf(stderr, "zerl_make_corpus: %s\n", out->Error().c_str());
        return 1;
    }
    std::printf("%s: %s sound file, %d entries, %lld bytes, largest entry %lld bytes\n",
                output.c_str(), pc ? "PC" : "Mac", entries, static_cast<long long>(written),
                static_cast<long long>(largest));
    return 0;
}
