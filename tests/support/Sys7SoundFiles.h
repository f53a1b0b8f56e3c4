#pragma once

// What every System 7 sound file that the export writes must be, checked with the tests' own
// fork reader: an empty data fork, Mac type 'sfil' and creator 'movr', and exactly three
// resources in this order: 'WNDW' 1000, 'STR ' -16396 with the signature, 'snd ' 3000 + entry
// named "CC2sound" + entry.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ForkLayoutReader.h"

namespace sys7files {

inline const forklayout::Bytes kWindowData = {0x00, 0x8B, 0x00, 0x2A, 0x02, 0x04, 0x03, 0x98};
inline const forklayout::Bytes kSignatureData = {14,  'm', 'y', 'Z', 'e', 'r', 'l', ' ',
                                                 'b', 'y', ' ', 'J', 'o', 'r', 'v'};

inline void ExpectSys7SoundFile(const std::filesystem::path& path, int entry,
                                const forklayout::Bytes& snd) {
    SCOPED_TRACE(path.string());
    std::error_code error;
    EXPECT_EQ(std::filesystem::file_size(path, error), 0u) << "the data fork stays empty";
    const forklayout::Fork fork = forklayout::ReadSidecar(path);
    ASSERT_EQ(fork.error, "");
    EXPECT_EQ(fork.macType, "sfil");
    EXPECT_EQ(fork.macCreator, "movr");
    ASSERT_EQ(fork.resources.size(), 3u);
    const auto& window = fork.resources[0];
    EXPECT_EQ(window.type, "WNDW");
    EXPECT_EQ(window.id, 1000);
    EXPECT_EQ(window.name, std::nullopt);
    EXPECT_EQ(window.data, kWindowData);
    const auto& signature = fork.resources[1];
    EXPECT_EQ(signature.type, "STR ");
    EXPECT_EQ(signature.id, -16396);
    EXPECT_EQ(signature.name, std::nullopt);
    EXPECT_EQ(signature.data, kSignatureData);
    const auto& sound = fork.resources[2];
    EXPECT_EQ(sound.type, "snd ");
    EXPECT_EQ(sound.id, 3000 + entry);
    EXPECT_EQ(sound.name, "CC2sound" + std::to_string(entry));
    EXPECT_EQ(sound.data, snd);
}

}  // namespace sys7files
