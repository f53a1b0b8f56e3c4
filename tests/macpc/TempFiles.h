#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "macpc/PcSoundFile.h"
#include "runtime/BinaryStream.h"
#include "runtime/Bytes.h"

namespace zerl::testing {

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        folder_ = std::filesystem::temp_directory_path() /
                  ("zerl-macpc-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path PathOf(const std::string& name) const { return folder_ / name; }

    // Creates the file with whatever write does to the stream; fails the test when the file
    // does not end up complete.
    std::filesystem::path Make(const std::string& name,
                               const std::function<void(rt::BinaryStream&)>& write) const {
        const std::filesystem::path path = PathOf(name);
        auto out = rt::BinaryStream::CreateForWriting(path);
        EXPECT_NE(out, nullptr);
        if (!out) return path;
        write(*out);
        EXPECT_TRUE(out->Close()) << out->Error();
        return path;
    }

    std::filesystem::path MakeRaw(const std::string& name, const rt::Bytes& bytes) const {
        return Make(name, [&](rt::BinaryStream& out) { out.Write(bytes); });
    }

    static rt::Bytes Contents(const std::filesystem::path& path) {
        auto in = rt::BinaryStream::OpenForReading(path);
        EXPECT_NE(in, nullptr);
        if (!in) return {};
        rt::Bytes bytes = in->Read(in->Length());
        in->Close();
        return bytes;
    }

    static std::unique_ptr<rt::BinaryStream> Open(const std::filesystem::path& path) {
        auto in = rt::BinaryStream::OpenForReading(path);
        EXPECT_NE(in, nullptr);
        return in;
    }

  private:
    std::filesystem::path folder_;
};

// Bytes from a list of values 0 to 255.
inline rt::Bytes B(std::initializer_list<int> values) {
    rt::Bytes bytes;
    for (const int value : values) bytes.push_back(static_cast<std::uint8_t>(value));
    return bytes;
}

inline rt::Bytes Slice(const rt::Bytes& bytes, std::size_t from, std::size_t count) {
    if (from >= bytes.size()) return {};
    // Sized first, then copied: g++ 12 at -O3 loses the length in the element-wise range
    // constructor of a vector with our allocator and warns of an overflow.
    rt::Bytes slice(std::min(bytes.size() - from, count));
    std::copy_n(bytes.data() + from, slice.size(), slice.data());
    return slice;
}

// A PC sound file record of a sound: format 1 with that many channels, the rates as the reader
// holds them (the low halves 0 to 65535, the high halves signed).
inline PcEntry PcEntryOf(std::int32_t dataLength, std::int32_t rate, std::int32_t byteRate,
                         std::int32_t blockAlign, std::int32_t bits, std::int32_t channels = 2) {
    PcEntry entry;
    entry.dataLength = dataLength;
    entry.formatLong = channels << 16 | 1;
    entry.sampleRateLow = rate & 0xFFFF;
    entry.sampleRateHigh = static_cast<std::int16_t>(static_cast<std::uint32_t>(rate) >> 16);
    entry.byteRateLow = byteRate & 0xFFFF;
    entry.byteRateHigh = static_cast<std::int16_t>(static_cast<std::uint32_t>(byteRate) >> 16);
    entry.blockAlign = blockAlign;
    entry.bitsPerSample = bits;
    return entry;
}

// The 20 bytes of an 'snd ' resource before its sound header: format 1, one sampled-sound data
// format, the init options, one bufferCmd with the data-offset flag, the header at byte 20.
inline rt::Bytes ResourceHeader(std::uint8_t initOptions) {
    return {0x00, 0x01, 0x00, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00, initOptions,
            0x00, 0x01, 0x80, 0x51, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14};
}

}  // namespace zerl::testing
