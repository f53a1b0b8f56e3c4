/*
 * Tests for picking *.wav names, reading a WAVE header into a PcEntry, and turning scanned slots
 * into a table whose samples can be copied. Each header test builds a file with Wave, writes it to
 * a temporary folder, and reads it back through ReadWaveHeader or ReadWaveFileHeader. A header
 * gets one of four verdicts, and failed system calls add a problem text. ScannedWaveTable is
 * filled with TakeSlot and then Current; GiveBackSlot undoes the last take. FindRepackProblem and
 * OpenWaveSamples then check that each slot can still supply its samples, and they report why when
 * one cannot.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "InjectedFailure.h"
#include "Unprivileged.h"
#include "macpc/SoundSetConstants.h"
#include "macpc/TempFiles.h"
#include "wave/WaveFolderScan.h"

namespace zerl {
namespace {

using testing::B;

// Writes the low 16 bits, low byte first; higher bits are dropped, so callers can pass any int64
// and get its bit pattern (0x02B110 gives 10 B1).
void Le16(rt::Bytes& out, std::int64_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
// Two Le16 calls, low half first: 0x80000000 comes out as 00 00 00 80.
void Le32(rt::Bytes& out, std::int64_t value) {
    Le16(out, value);
    Le16(out, value >> 16);
}
void Text(rt::Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// A WAVE file laid out by hand, field by field.
struct Wave {
    // Each field can be set to a wrong value so that one test can break one part of the header at
    // a time.
    std::string riff = "RIFF";
    std::int64_t formatSize = 16;
    std::int64_t formatTag = 1, channels = 1, rate = 22050, byteRate = 22050;
    std::int64_t blockAlign = 1, bits = 8;
    std::string dataTag = "data";
    std::int64_t dataLength = 4;
    rt::Bytes samples = B({1, 2, 3, 4});

    // Offsets in the result: riff 0, RIFF size 4, "WAVEfmt " 8, format size 16, tag 20, channels
    // 22, rate 24, byte rate 28, block align 32, bits 34, data tag 36, data length 40, samples 44.
    // The default makes 48 bytes.
    rt::Bytes Bytes() const {
        rt::Bytes out;
        Text(out, riff);
        // The RIFF size always follows dataLength, even when samples holds a different number of
        // bytes.
        Le32(out, 36 + dataLength);
        Text(out, "WAVEfmt ");
        Le32(out, formatSize);
        Le16(out, formatTag);
        Le16(out, channels);
        Le32(out, rate);
        Le32(out, byteRate);
        Le16(out, blockAlign);
        Le16(out, bits);
        Text(out, dataTag);
        Le32(out, dataLength);
        out.insert(out.end(), samples.begin(), samples.end());
        return out;
    }
};

// The first size bytes (a copy: shrinking in place makes g++ 12 at -O3 see a bogus overflow).
rt::Bytes Cut(const rt::Bytes& bytes, std::size_t size) {
    // Clamping to the vector's size lets a cut longer than the bytes return them all.
    return rt::CopyBytes(std::span(bytes).first(std::min(size, bytes.size())));
}

// The accepted names show that a non-ASCII stem still passes. ".wav" alone, a trailing space and
// ".wave" fail.
TEST(HasWaveName, TakesFiveCharactersEndingInDotWavInAnyCase) {
    for (const char* name : {"a.wav", "B.WaV", "Wave000.wav", "x.WAV", "été.wav"}) {
        EXPECT_TRUE(HasWaveName(name)) << name;
    }
    for (const char* name : {".wav", "wav", "sound.wave", "a.wa", "a.wav ", "a.mp3", ""}) {
        EXPECT_FALSE(HasWaveName(name)) << name;
    }
}

class WaveHeaderTest : public testing::TempFolder {
  protected:
    // A file that cannot be opened returns a default reading. The position check holds each header
    // read to the 44 header bytes, even when samples follow.
    WaveHeaderReading Read(const rt::Bytes& bytes) {
        const auto in = Open(MakeRaw("x.wav", bytes));
        if (!in) return {};
        const WaveHeaderReading reading = ReadWaveHeader(*in);
        EXPECT_LE(in->Position(), 44) << "reads no sample byte";
        return reading;
    }
};

TEST_F(WaveHeaderTest, FieldsComeFromTheirFixedOffsets) {
    Wave wave;
    wave.formatTag = 3;
    wave.channels = 2;
    wave.rate = 44100;
    // 0x02B110 is 176400. Its low half, 0xB110, is what the entry keeps.
    wave.byteRate = 0x02B110;  // 44.1 kHz, 16 bits, stereo: the high half is dropped
    wave.blockAlign = 4;
    wave.bits = 16;
    wave.samples = rt::Bytes(100, 7);  // more than the data length: not looked at
    const WaveHeaderReading reading = Read(wave.Bytes());
    EXPECT_EQ(reading.verdict, WaveHeaderVerdict::Accepted);
    PcEntry expected;
    expected.dataLength = 4;
    // The tag (3) sits in the low half and the channels (2) in the high half, as the two 16-bit
    // fields lie in the file.
    expected.formatLong = 0x00020003;
    expected.sampleRateLow = 44100;
    expected.byteRateLow = 0xB110;
    expected.blockAlign = 4;
    expected.bitsPerSample = 16;
    EXPECT_EQ(reading.entry, expected);
}

TEST_F(WaveHeaderTest, ValuesAsTheTableStoresThem) {
    struct Case {
        std::string name;
        Wave wave;
        PcEntry (*expect)(PcEntry);
    };
    // Every case starts from the same plain entry, and its expect function changes only the fields
    // that case is about.
    const std::vector<Case> cases = {
        {"96 kHz keeps its low 16 bits",
         [] {
             Wave w;
             w.rate = 96000;
             w.byteRate = 96000;
             return w;
         }(),
         [](PcEntry e) {
             // 96000 - 65536 = 30464: only the low 16 bits of each rate are kept.
             e.sampleRateLow = 30464;
             e.byteRateLow = 30464;
             return e;
         }},
        {"a data length with the top bit set is negative",
         [] {
             Wave w;
             w.dataLength = 0x80000000;
             return w;
         }(),
         [](PcEntry e) {
             // The 32-bit length is read as signed, so 0x80000000 becomes INT32_MIN rather than
             // being refused.
             e.dataLength = INT32_MIN;
             return e;
         }},
        {"16-bit fields sign-extended, rates' low halves unsigned",
         [] {
             Wave w;
             w.rate = 0xFFFF;
             w.byteRate = 0x8000;
             w.blockAlign = 0xFFFF;
             w.bits = 0x8000;
             return w;
         }(),
         [](PcEntry e) {
             e.sampleRateLow = 0xFFFF;
             e.byteRateLow = 0x8000;
             // The 16-bit fields are signed: 0xFFFF reads as -1 and 0x8000 as -32768. The rate
             // halves in the same case stay unsigned.
             e.blockAlign = -1;
             e.bitsPerSample = -32768;
             return e;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WaveHeaderReading reading = Read(c.wave.Bytes());
        EXPECT_EQ(reading.verdict, WaveHeaderVerdict::Accepted);
        PcEntry plain;
        plain.dataLength = 4;
        plain.formatLong = 0x00010001;
        plain.sampleRateLow = 22050;
        plain.byteRateLow = 22050;
        plain.blockAlign = 1;
        plain.bitsPerSample = 8;
        EXPECT_EQ(reading.entry, c.expect(plain));
    }
}

TEST_F(WaveHeaderTest, WhatIsRefusedAndWhere) {
    const rt::Bytes full = Wave().Bytes();  // 48 bytes, data length 4
    Wave eighteen;
    eighteen.formatSize = 18;
    Wave list;
    list.dataTag = "LIST";
    Wave zero;
    zero.dataLength = 0;
    zero.samples = {};
    Wave lowerRiff;
    lowerRiff.riff = "riff";
    Wave upperData;
    upperData.dataTag = "DATA";
    Wave noSamples;
    noSamples.dataLength = 100;
    noSamples.samples = {};
    // Byte 40 is the low byte of the data length. With the other three bytes missing, the length
    // reads as 5.
    rt::Bytes fortyOne = Cut(full, 41);  // the data length cut: its one byte read, zeros after
    fortyOne[40] = 5;
    // Byte 16 is the low byte of the format size (16). The next case shows that this byte alone
    // gets past the NotWave check.
    rt::Bytes seventeen = Cut(full, 17);  // the 'fmt ' size cut to its low byte: 16

    struct Case {
        std::string name;
        rt::Bytes bytes;
        WaveHeaderVerdict verdict;
        std::int32_t dataLength = 0;
    };
    // The dataLength default of 0 lets refused cases expect a zero length. The cases show that up
    // to the format size the verdict is NotWave, and from there to the data length it is
    // RefusedAtData.
    const std::vector<Case> cases = {
        {"empty", {}, WaveHeaderVerdict::NotWave},
        {"'riff' in lower case", lowerRiff.Bytes(), WaveHeaderVerdict::NotWave},
        {"3 bytes of RIFF", Cut(full, 3), WaveHeaderVerdict::NotWave},
        {"16 bytes", Cut(full, 16), WaveHeaderVerdict::NotWave},
        {"17 bytes", seventeen, WaveHeaderVerdict::RefusedAtData},
        {"'fmt ' of 18 bytes", eighteen.Bytes(), WaveHeaderVerdict::NotWave},
        {"20 bytes", Cut(full, 20), WaveHeaderVerdict::RefusedAtData},
        {"36 bytes", Cut(full, 36), WaveHeaderVerdict::RefusedAtData},
        {"40 bytes", Cut(full, 40), WaveHeaderVerdict::RefusedAtData},
        {"'LIST' before 'data'", list.Bytes(), WaveHeaderVerdict::RefusedAtData},
        {"'DATA' in upper case", upperData.Bytes(), WaveHeaderVerdict::RefusedAtData},
        {"data length 0", zero.Bytes(), WaveHeaderVerdict::RefusedAtData},
        {"41 bytes", fortyOne, WaveHeaderVerdict::Accepted, 5},
        {"44 bytes claiming 100", noSamples.Bytes(), WaveHeaderVerdict::Accepted, 100},
        {"whole", full, WaveHeaderVerdict::Accepted, 4},
    };
    // SCOPED_TRACE puts the case name on any failure inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WaveHeaderReading reading = Read(c.bytes);
        EXPECT_EQ(reading.verdict, c.verdict);
        EXPECT_EQ(reading.entry.dataLength, c.dataLength);
    }
}

// Cutting at 25 keeps byte 24, the low byte of the rate (22050 & 0xFF). Every later field reads as
// zero, so the verdict is RefusedAtData.
TEST_F(WaveHeaderTest, FieldsBeyondTheEndOfTheFileAreZero) {
    // Ends after the first byte of the sample rate: the byte is read, its partner is zero.
    rt::Bytes bytes = Cut(Wave().Bytes(), 25);
    const WaveHeaderReading reading = Read(bytes);
    EXPECT_EQ(reading.verdict, WaveHeaderVerdict::RefusedAtData);
    PcEntry expected;
    // Tag 1 and one channel, both from bytes the cut kept.
    expected.formatLong = 0x00010001;
    expected.sampleRateLow = 22050 & 0xFF;
    EXPECT_EQ(reading.entry, expected);
}

std::string VerdictName(WaveHeaderVerdict verdict) {
    // The return after the switch covers values outside the four named verdicts.
    switch (verdict) {
        case WaveHeaderVerdict::NotWave:
            return "not a WAVE";
        case WaveHeaderVerdict::RefusedAtData:
            return "refused at data";
        case WaveHeaderVerdict::Accepted:
            return "accepted";
        case WaveHeaderVerdict::Unreadable:
            return "unreadable";
    }
    return "?";
}

// The verdict and the reason, as one text that a traced child can hand back.
std::string Outcome(const WaveHeaderReading& reading) {
    // A reading with no problem gives just the verdict name, so an accepted file compares equal to
    // "accepted".
    return VerdictName(reading.verdict) + (reading.problem.empty() ? "" : ": " + reading.problem);
}

// A read the system fails is no end of the file: the header is not known, and the reason is
// the stream's, naming the file (it was taken for "not a WAVE", an empty file).
TEST_F(WaveHeaderTest, AFailedReadIsTheReasonNotAVerdictOnTheBytes) {
    // Reads are failed inside a separate run whose result comes back as text, which is why Outcome
    // returns a string.
    if (!kInjectionWorks) GTEST_SKIP() << "injection needs x86_64";
    const auto path = MakeRaw("x.wav", Wave().Bytes());
    const InjectedRun run = RunWithInjectedFailure({path, FailedCall::kRead, EIO, 1}, [&] {
        auto in = rt::BinaryStream::OpenForReading(path);
        // The stream is opened inside the run so the failure hits the header read, not a read made
        // earlier.
        return in ? Outcome(ReadWaveHeader(*in)) : std::string("not opened");
    });
    EXPECT_TRUE(run.injected);
    EXPECT_EQ(run.result, "unreadable: Cannot read '" + path.string() + "': Input/output error.");
}

// What the scan makes of a *.wav item: a file that cannot be opened or read is named with the
// system's reason; something that is no file to read (gone since the listing, a folder, a pipe,
// a socket) is passed over as not a WAVE, without a word.
TEST_F(WaveHeaderTest, AnItemThatCannotBeOpenedOrReadIsNamedOthersArePassedOver) {
    const auto path = MakeRaw("x.wav", Wave().Bytes());
    EXPECT_EQ(Outcome(ReadWaveFileHeader(path)), "accepted");
    // Folder, pipe, socket and dangling link are each a *.wav entry that is not a regular file.
    // "gone.wav" is never created.
    std::filesystem::create_directory(PathOf("folder.wav"));
    ASSERT_EQ(::mkfifo(PathOf("pipe.wav").c_str(), 0644), 0);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = PathOf("socket.wav").string();
    // The path must fit with room for its terminating zero, which the zeroed address supplies
    // after the copy.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(socket);
    ASSERT_EQ(::symlink(PathOf("nowhere").c_str(), PathOf("dangling.wav").c_str()), 0);
    for (const char* name : {"gone.wav", "folder.wav", "pipe.wav", "socket.wav", "dangling.wav"}) {
        EXPECT_EQ(Outcome(ReadWaveFileHeader(PathOf(name))), "not a WAVE") << name;
    }

    // The checks above run on every platform. Only the injected failures below need x86_64.
    if (!kInjectionWorks) GTEST_SKIP() << "injection needs x86_64";
    const std::string cannotRead = "Cannot read '" + path.string() + "': Input/output error.";
    const auto cannotOpen = [&](int error) {
        return "Cannot open '" + path.string() + "': " + std::strerror(error) + ".";
    };
    // Each case fails one system call with one errno. The expected text shows that the open's
    // reason comes from strerror and ends with a full stop.
    const std::vector<std::pair<InjectedFailure, std::string>> cases = {
        {{path, FailedCall::kOpen, EMFILE, 1}, cannotOpen(EMFILE)},
        {{path, FailedCall::kOpen, ENFILE, 1}, cannotOpen(ENFILE)},
        {{path, FailedCall::kOpen, EIO, 1}, cannotOpen(EIO)},
        {{path, FailedCall::kRead, EIO, 1}, cannotRead},
    };
    for (const auto& [failure, reason] : cases) {
        SCOPED_TRACE(CallName(failure.call) + " " + std::strerror(failure.error));
        const InjectedRun run =
            RunWithInjectedFailure(failure, [&] { return Outcome(ReadWaveFileHeader(path)); });
        EXPECT_TRUE(run.injected);
        EXPECT_EQ(run.result, "unreadable: " + reason);
    }
}

// kMaxSoundEntries is the 1400 that the count checks expect.
TEST(ScannedWaveTable, HoldsAtMost1400AndTheLastSlotTakesWhatComesBeyond) {
    ScannedWaveTable waves;
    // Each slot's dataLength is set to its number, so any slot can be told apart later.
    for (std::int32_t k = 1; k <= kMaxSoundEntries; ++k) {
        ASSERT_TRUE(waves.TakeSlot());
        waves.Current().entry.dataLength = k;
    }
    EXPECT_EQ(waves.WaveCount(), 1400);
    // A refused take leaves the count at 1400, and Current stays on slot 1400, so anything past
    // the limit overwrites that last slot.
    EXPECT_FALSE(waves.TakeSlot());
    EXPECT_EQ(waves.WaveCount(), 1400);
    waves.Current().entry.dataLength = 9999;
    // Slot takes numbers from 1, so Slot(1400) is the last one.
    EXPECT_EQ(waves.Slot(1400).entry.dataLength, 9999);
    // Refused after all: the count goes down, and the next file takes slot 1400 again.
    waves.GiveBackSlot();
    EXPECT_EQ(waves.WaveCount(), 1399);
    EXPECT_TRUE(waves.TakeSlot());
    EXPECT_EQ(waves.WaveCount(), 1400);
}

// With lengths 10, 20 and 30, the offsets are a fixed start (16 + 28 per slot, here 100) plus the
// lengths before each slot: 100, 110, 130.
TEST(ScannedWaveTable, EntriesAreTheSlotsInOrderWithTheirOffsets) {
    ScannedWaveTable waves;
    for (std::int32_t k = 1; k <= 3; ++k) {
        waves.TakeSlot();
        waves.Current().entry.dataLength = 10 * k;
        waves.Current().entry.bitsPerSample = k;
    }
    const PcEntryTable table = waves.Entries();
    ASSERT_EQ(table.SlotCount(), 3);
    EXPECT_EQ(table[0].dataOffset, 16 + 28 * 3);
    EXPECT_EQ(table[1].dataOffset, 16 + 28 * 3 + 10);
    EXPECT_EQ(table[2].dataOffset, 16 + 28 * 3 + 30);
    EXPECT_EQ(table[2].bitsPerSample, 3);
}

class WaveSlotTest : public testing::TempFolder {
  protected:
    // The slot has only a path and a length. Header and identity stay at their defaults.
    ScannedWave Slot(const std::string& name, std::int32_t dataLength) {
        ScannedWave slot;
        slot.wavePath = PathOf(name).string();
        slot.entry.dataLength = dataLength;
        return slot;
    }
};

// The file's length is known, so the stream is placed at byte 44, the start of the samples.
TEST_F(WaveSlotTest, SamplesOpenAtByte44WhenTheFileHoldsThemAll) {
    Wave wave;
    // The fifth byte shows that extra bytes after the samples do not block the open.
    wave.samples = B({1, 2, 3, 4, 5});  // one byte after the samples
    MakeRaw("a.wav", wave.Bytes());
    WaveSamples samples = OpenWaveSamples(Slot("a.wav", 4));
    ASSERT_NE(samples.stream, nullptr) << samples.problem;
    EXPECT_EQ(samples.stream->Position(), 44);
    EXPECT_EQ(samples.stream->Read(4), B({1, 2, 3, 4}));
}

TEST_F(WaveSlotTest, WhyASlotCannotSupplyItsSamples) {
    Wave wave;
    MakeRaw("a.wav", wave.Bytes());  // 4 sample bytes
    std::filesystem::create_directory(PathOf("folder.wav"));
    ASSERT_EQ(::mkfifo(PathOf("pipe.wav").c_str(), 0644), 0);
    struct Case {
        std::string name;
        ScannedWave slot;
        std::string problem;
    };
    // "one byte short": 48 bytes hold 44 + 4 samples, and a length of 5 needs 49. "many short": 44
    // + 104 = 148, so 100 bytes are missing.
    const std::vector<Case> cases = {
        {"negative", Slot("a.wav", -5), "its data length -5 is negative."},
        {"one byte short", Slot("a.wav", 5), "the file ends 1 byte before its samples end."},
        {"many short", Slot("a.wav", 104), "the file ends 100 bytes before its samples end."},
        {"gone", Slot("gone.wav", 4), "the file no longer exists."},
        {"no path", ScannedWave{}, "the file no longer exists."},
        {"a folder now", Slot("folder.wav", 4), "it is a folder now."},
        {"a pipe, whose open would wait", Slot("pipe.wav", 4), "it is no plain file now."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WaveSamples samples = OpenWaveSamples(c.slot);
        EXPECT_EQ(samples.stream, nullptr);
        EXPECT_EQ(samples.problem, c.problem);
    }
    // Root reads everything: a file without read permission is tried as another user.
    std::filesystem::permissions(PathOf("a.wav"), std::filesystem::perms::none);
    const std::string denied = "Cannot open '" + PathOf("a.wav").string() + "': permission denied.";
    const BoundedOutcome unreadable = RunUnprivileged(
        [&] { return OpenWaveSamples(Slot("a.wav", 4)).problem == denied ? 0 : 1; });
    if (unreadable.result == kCouldNotDropPrivileges) GTEST_SKIP() << "no unprivileged user";
    ASSERT_TRUE(unreadable.finished) << unreadable.why;
    EXPECT_EQ(unreadable.result, 0);
}

// The copy's open or its read of the header failing: the system's reason, naming the file
// (it was "the file cannot be opened." without why, and a failed read was taken for a header
// changed since the scan).
TEST_F(WaveSlotTest, AFailedOpenOrReadForTheCopyGivesTheSystemsReason) {
    if (!kInjectionWorks) GTEST_SKIP() << "injection needs x86_64";
    const auto path = MakeRaw("a.wav", Wave().Bytes());
    ScannedWave slot = Slot("a.wav", 4);
    // The header and identity come from a real scan of the same file, so only the injected failure
    // can make the copy fail.
    const WaveHeaderReading scanned = ReadWaveFileHeader(path);
    slot.header = scanned.header;
    slot.identity = scanned.identity;
    const std::vector<std::pair<InjectedFailure, std::string>> cases = {
        {{path, FailedCall::kOpen, EMFILE, 1},
         "Cannot open '" + path.string() + "': Too many open files."},
        {{path, FailedCall::kOpen, EIO, 1},
         "Cannot open '" + path.string() + "': Input/output error."},
        {{path, FailedCall::kRead, EIO, 1},
         "Cannot read '" + path.string() + "': Input/output error."},
    };
    for (const auto& [failure, reason] : cases) {
        SCOPED_TRACE(CallName(failure.call) + " " + std::strerror(failure.error));
        const InjectedRun run = RunWithInjectedFailure(failure, [&] {
            const WaveSamples samples = OpenWaveSamples(slot);
            // Returning "opened" instead of an empty text makes a missed failure show up clearly
            // in the comparison.
            return samples.stream ? std::string("opened") : samples.problem;
        });
        EXPECT_TRUE(run.injected);
        EXPECT_EQ(run.result, reason);
    }
}

TEST_F(WaveSlotTest, RepackProblemIsTheFirstSlotThatFails) {
    MakeRaw("a.wav", Wave().Bytes());
    ScannedWaveTable waves;
    for (const auto& [name, length] : std::vector<std::pair<std::string, std::int32_t>>{
             {"a.wav", 4}, {"a.wav", 4}, {"gone.wav", 4}, {"a.wav", -1}}) {
        waves.TakeSlot();
        waves.Current() = Slot(name, length);
    }
    auto problem = FindRepackProblem(waves);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->slot, 3);
    EXPECT_EQ(problem->text, "the file no longer exists.");
    // Giving back slots 4 and 3 leaves only good slots, so no problem is found.
    waves.GiveBackSlot();
    waves.GiveBackSlot();
    EXPECT_FALSE(FindRepackProblem(waves));
}

TEST_F(WaveSlotTest, SamplesThatWouldBeginBeyondTwoGigabytesAreRefused) {
    // Two files of 1.1 GB as holes on the disk: the third slot would begin past 2^31 - 1.
    const std::int64_t huge = 1100000000;
    Wave wave;
    wave.dataLength = huge;
    wave.samples = {};
    MakeRaw("big.wav", wave.Bytes());
    // resize_file extends the file without writing it, so the full length exists on disk as holes
    // and the length check passes.
    std::filesystem::resize_file(PathOf("big.wav"), 44 + huge);
    MakeRaw("a.wav", Wave().Bytes());
    ScannedWaveTable waves;
    for (const auto& [name, length] : std::vector<std::pair<std::string, std::int32_t>>{
             {"big.wav", static_cast<std::int32_t>(huge)},
             {"big.wav", static_cast<std::int32_t>(huge)},
             {"a.wav", 4}}) {
        waves.TakeSlot();
        waves.Current() = Slot(name, length);
    }
    const auto problem = FindRepackProblem(waves);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->slot, 3);
    EXPECT_EQ(problem->text,
              "its samples would begin at byte 2200000100, beyond the 2 GB that the PC sound "
              "file's 32-bit offsets reach.");
}

}  // namespace
}  // namespace zerl
