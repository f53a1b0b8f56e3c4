#pragma once

// WAVE files written byte by byte for the scripted runs of "Extract as WAVEs" and "Repack from
// WAVEs", and a case runner for both.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ConversionRun.h"
#include "SoundSetFiles.h"

namespace soundset {

// The WAVE file of one PC entry as the export writes it: "RIFF", 36 + length, "WAVEfmt ", 16,
// the record's format fields as stored, "data", the length, the samples. dataLength overrides
// the header's length (the samples stay as given).
inline Bytes WaveOf(const PcSound& sound, std::optional<std::int64_t> dataLength = {}) {
    const std::int64_t length =
        dataLength.value_or(static_cast<std::int64_t>(sound.samples.size()));
    Bytes file = {'R', 'I', 'F', 'F'};
    Le32(file, 36 + length);
    for (const char c : std::string("WAVEfmt ")) file.push_back(static_cast<std::uint8_t>(c));
    Le32(file, 16);
    Le16(file, 1);
    Le16(file, sound.channels);
    Le32(file, sound.rate);
    Le32(file, sound.byteRate);
    Le16(file, sound.blockAlign);
    Le16(file, sound.bits);
    for (const char c : std::string("data")) file.push_back(static_cast<std::uint8_t>(c));
    Le32(file, length);
    file.insert(file.end(), sound.samples.begin(), sound.samples.end());
    return file;
}

// Files of a folder, name and content, sorted by name; hidden files (temporary ones) too.
inline std::vector<std::pair<std::string, Bytes>> FolderFiles(const std::filesystem::path& folder) {
    std::vector<std::pair<std::string, Bytes>> files;
    if (!std::filesystem::is_directory(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files.emplace_back(entry.path().filename().string(),
                           entry.is_regular_file() ? ReadFile(entry.path()) : Bytes{});
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The sample bytes and format libsndfile finds in a WAVE file.
struct SoundToolView {
    bool opened = false;
    int rate = 0;
    int channels = 0;
    Bytes samples;
};

inline SoundToolView ReadWithSoundTool(const std::filesystem::path& path) {
    SoundToolView view;
    SF_INFO info{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    if (!sound) return view;
    view.opened = true;
    view.rate = info.samplerate;
    view.channels = info.channels;
    view.samples.resize(static_cast<std::size_t>(std::filesystem::file_size(path)));
    const sf_count_t got =
        sf_read_raw(sound, view.samples.data(), static_cast<sf_count_t>(view.samples.size()));
    view.samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(0, got)));
    sf_close(sound);
    return view;
}

// One scripted run of a WAVE operation in a case table. Texts may hold {in} (an input file),
// {out} (a folder for WAVE files), {pc} (a PC sound file to write) and {files} (the folder of
// them all).
struct WaveCase {
    std::string name = {};
    std::function<void(const ConversionFolder& folder)> prepare = {};  // inputs and folders
    std::string answers = {};                                          // before the click
    std::vector<std::string> msgboxes = {};
    std::vector<std::string> protocol = {};  // rows the case adds
    std::optional<std::size_t> rows = {};    // rows of ListBoxPC; nothing: the listing's stay
    std::vector<std::pair<std::string, Bytes>> outFiles = {};  // all that {out} holds after
    std::optional<Bytes> pc = {};            // {pc}'s bytes after; nothing: no such file
    std::vector<std::string> progress = {};  // the run's "progress ProgressBar2" lines
    std::string report = {};                 // StaticTextPCreport
    std::int64_t fileSizeLimit = 0;
};

inline std::vector<std::pair<std::string, std::string>> WavePaths(const ConversionFolder& folder) {
    return {{"in", folder.File("in.cc2").string()},
            {"out", folder.File("out").string()},
            {"pc", folder.File("new.cc2").string()},
            {"files", folder.FilesPath().string()}};
}

inline void CheckWaveCase(const WaveCase& c, const std::string& button) {
    SCOPED_TRACE(c.name);
    const ConversionFolder folder;
    const auto paths = WavePaths(folder);
    std::filesystem::create_directory(folder.File("out"));
    if (c.prepare) c.prepare(folder);
    const CaseResult result =
        folder.Run(Expand(c.answers, paths) + "\nclick " + button, c.fileSizeLimit);

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.msgboxes, Expand(c.msgboxes, paths));
    EXPECT_EQ(result.protocol, Expand(c.protocol, paths));
    EXPECT_EQ(result.report, Expand(c.report, paths));
    ExpectPcRows(result, c.rows);
    std::vector<std::string> progress;  // without "progress ProgressBar2 "
    for (const auto& line : result.ProgressLines()) progress.push_back(line.substr(22));
    EXPECT_EQ(progress, c.progress);
    EXPECT_EQ(FolderFiles(folder.File("out")), c.outFiles);
    if (c.pc) {
        EXPECT_EQ(ReadFile(folder.File("new.cc2")), *c.pc);
    } else {
        EXPECT_FALSE(std::filesystem::exists(folder.File("new.cc2")));
    }
    for (const auto& name : folder.Names()) {
        EXPECT_NE(name[0], '.') << "left behind: " << name;
    }
}

}  // namespace soundset
