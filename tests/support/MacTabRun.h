#pragma once

// Scripted runs of the "Mac sound file" tab: what one dump shows of the tab and of the shared
// state, the file and rows a rebuild from resource forks must give, resource forks written as
// the AppleDouble sidecars `._NAME` that macOS leaves on file systems without forks, and tables
// of cases each run in a folder of its own, with the early ends both rebuilds share.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ConversionRun.h"
#include "ScriptedRun.h"
#include "SoundSetFiles.h"
#include "runtime/ResourceForkFixtures.h"

namespace mactab {

using Bytes = std::vector<std::uint8_t>;
using Rows = std::vector<std::vector<std::string>>;

// The tab and the shared state in one dump.
struct TabState {
    Rows rows;  // ListBoxMac
    std::vector<std::vector<int>> alignments;
    std::string status;      // StaticText4
    std::string paths;       // StaticText2
    std::string entryField;  // EditFieldMacEntryNumber
    bool progressVisible = false;
    std::vector<std::string> protocol;
    std::vector<std::string> soundNames;  // gSoundList
    QJsonObject app;

    int EntryCount() const { return app["gNumberOfEntries"].toInt(); }
};

inline std::string Text(const QJsonValue& value) {
    return value.toString().toStdString();
}

inline TabState StateOf(const QJsonObject& dump) {
    TabState state;
    const QJsonObject list = ScriptedRun::Control(dump, "ListBoxMac");
    state.rows = ScriptedRun::Rows(list);
    state.alignments = ScriptedRun::Alignments(list);
    state.status = Text(ScriptedRun::Control(dump, "StaticText4")["text"]);
    state.paths = Text(ScriptedRun::Control(dump, "StaticText2")["text"]);
    state.entryField = Text(ScriptedRun::Control(dump, "EditFieldMacEntryNumber")["text"]);
    state.progressVisible = ScriptedRun::Control(dump, "ProgressBar1")["visible"].toBool();
    state.protocol = ScriptedRun::Protocol(dump);
    state.app = dump["app"].toObject();
    for (const auto& name : state.app["gSoundList"].toArray()) {
        state.soundNames.push_back(Text(name));
    }
    return state;
}

// The texts of the run's message boxes, in order.
inline std::vector<std::string> MessageBoxes(const ScriptedRun& run) {
    std::vector<std::string> texts;
    for (const auto& line : run.Lines("msgbox ")) texts.push_back(line.substr(7));
    return texts;
}

inline const std::string kSecondLabel =
    "Second: re-open both resource-fork-files to listen to their sounds:";

// A Mac sound file of these images as the rebuilds write it: offsets the running sum of the
// sizes, the images back to back, then 646 zero bytes.
inline Bytes RebuiltFile(const std::vector<Bytes>& images) {
    Bytes file;
    soundset::Be32(file, static_cast<std::int64_t>(images.size()));
    std::int64_t offset = 0;
    for (const Bytes& image : images) {
        soundset::Be32(file, offset);
        soundset::Be32(file, static_cast<std::int64_t>(image.size()));
        offset += static_cast<std::int64_t>(image.size());
    }
    for (const Bytes& image : images) file.insert(file.end(), image.begin(), image.end());
    file.insert(file.end(), 646, 0);
    return file;
}

// The rows a rebuild lists for these images: number, name, offset in hex, size; the names
// those of the loaded list.
inline Rows RebuiltRows(const std::vector<Bytes>& images, const std::vector<std::string>& names) {
    Rows rows;
    std::int64_t offset = 0;
    for (std::size_t k = 0; k < images.size(); ++k) {
        rows.push_back({soundset::EntryNumber(k), k < names.size() ? names[k] : "",
                        soundset::Hex(offset) + "h", std::to_string(images[k].size())});
        offset += static_cast<std::int64_t>(images[k].size());
    }
    return rows;
}

// The file's resource fork in its AppleDouble sidecar, beside an empty data file.
inline void WriteSidecarFork(const std::filesystem::path& file, const rt::Bytes& fork) {
    rt::Bytes finderInfo(32, 0);
    std::copy_n("????????", 8, finderInfo.begin());
    rt::fixtures::WriteFile(file, {});
    rt::fixtures::WriteFile(file.parent_path() / ("._" + file.filename().string()),
                            rt::fixtures::AppleFile(0x00051607, {{9, finderInfo}, {2, fork}}));
}

// A 'snd ' resource of the fixtures holding these image bytes.
inline rt::fixtures::FixtureResource SndResource(int id, std::optional<std::string> name,
                                                 const Bytes& image) {
    return {"snd ", id, std::move(name), 0, rt::Bytes(image.begin(), image.end())};
}

// One case of a table of scripted runs on the tab, in a folder of its own.
struct TabCase {
    std::string name;
    // Script lines; {KEY} stands for a file of the folder, {out} for the output and {files}
    // for the folder. Dumps named "before" and "after" (added at the end) are handed to check.
    std::string script;
    std::function<void(const std::filesystem::path& folder)> prepare = nullptr;
    std::int64_t fileSizeLimit = 0;  // above 0: the program's writes beyond it fail
    std::function<void(const ScriptedRun&, const TabState& before, const TabState& after,
                       const std::function<std::string(const std::string&)>& path)>
        check;
};

inline std::string Replaces(const std::string& path) {
    return "The output must not replace the input: '" + path +
           "' is the file being converted. Choose another name; nothing was written.";
}

inline std::string WriteFailed(const std::string& path) {
    return "Cannot write to '" + path + "': " + kFileTooLarge + ". The file was not written.";
}

// The tab and the forks as they were before.
inline void ExpectUnchanged(const TabState& before, const TabState& after) {
    EXPECT_EQ(after.rows, before.rows);
    EXPECT_EQ(after.paths, before.paths);
    EXPECT_EQ(after.entryField, before.entryField);
    EXPECT_EQ(after.app["gResFork1"], before.app["gResFork1"]);
    EXPECT_EQ(after.app["gResFork2"], before.app["gResFork2"]);
}

// Runs the case in a folder that makeFiles fills first, with names giving the file of each
// {KEY}; afterwards every file but the output must be as it was, and no temporary file left.
inline void RunTabCase(const TabCase& c,
                       const std::function<void(const std::filesystem::path&)>& makeFiles,
                       const std::vector<std::pair<std::string, std::string>>& names) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const auto files = dir.Path() / "files";
    std::filesystem::create_directory(files);
    makeFiles(files);
    if (c.prepare) c.prepare(files);
    std::vector<std::pair<std::string, std::string>> paths = {{"out", (files / "out").string()},
                                                              {"files", files.string()}};
    for (const auto& [key, name] : names) paths.emplace_back(key, (files / name).string());
    const auto path = [&](const std::string& text) { return soundset::Expand(text, paths); };
    std::map<std::string, Bytes> before;
    for (const auto& entry : std::filesystem::directory_iterator(files)) {
        if (entry.is_regular_file()) {
            before[entry.path().filename().string()] = soundset::ReadFile(entry.path());
        }
    }

    const ScriptedRun run(path(c.script) + "\ndump after\n", dir.Path(),
                          ScriptedRun::FileSizeLimit{static_cast<std::uint64_t>(c.fileSizeLimit)});
    ASSERT_EQ(run.Status(), 0);
    c.check(run, StateOf(run.Dump("before")), StateOf(run.Dump("after")), path);

    for (const auto& [name, bytes] : before) {
        if (name == "out") continue;
        EXPECT_EQ(soundset::ReadFile(files / name), bytes) << name << " changed";
    }
    for (const auto& entry : std::filesystem::directory_iterator(files)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.rfind("._", 0) == 0 || name[0] != '.') << "left behind: " << name;
    }
}

// What sets the two rebuilds of a Mac sound file apart where they end early.
struct Rebuild {
    std::string button;
    std::string saveTitle;
    std::size_t entries = 0;
    std::vector<std::string> countBoxes;  // shown before the output is created
    std::string opened;                   // opens the input, then dumps "before"
    // Outputs that hold a fork being read, each with the script that opens that fork.
    std::vector<std::pair<std::string, std::string>> forkFiles;
    // Writes an input whose file passes 2 MB into the folder; bigOpened opens it.
    std::function<void(const std::filesystem::path&)> writeBig;
    std::string bigOpened;
};

inline std::string Processed(std::int64_t count) {
    return "processed: " + std::to_string(count) + " 'snd '-resources.";
}

// The cases in which both rebuilds end alike: no fork, a cancelled dialog, an output that
// holds a fork or cannot be created, a failed write, and forks closed with the window.
inline std::vector<TabCase> RebuildEndCases(const Rebuild& r) {
    std::vector<TabCase> cases;
    const auto click = "\nclick " + r.button;
    cases.push_back({.name = "before any open",
                     .script = "tab 1\nsave {out}" + click,
                     .check = [r](const ScriptedRun& run, const TabState&, const TabState& after,
                                  const auto& path) {
                         EXPECT_EQ(run.Lines("dialog save "),
                                   std::vector<std::string>{"dialog save \"" + r.saveTitle +
                                                            "\" -> " + path("{out}")});
                         EXPECT_EQ(MessageBoxes(run),
                                   std::vector<std::string>{"no input resource-forks defined."});
                         EXPECT_EQ(after.app["gNumberOfEntries"].toInt(), 0);
                         EXPECT_EQ(after.rows, Rows{});
                         EXPECT_FALSE(std::filesystem::exists(path("{out}")));
                     }});
    cases.push_back({.name = "save dialog cancelled",
                     .script = r.opened + "cancel" + click,
                     .check = [](const ScriptedRun& run, const TabState& before,
                                 const TabState& after, const auto&) {
                         EXPECT_EQ(MessageBoxes(run), std::vector<std::string>{});
                         EXPECT_EQ(after.app["gNumberOfEntries"].toInt(), 0);
                         ExpectUnchanged(before, after);
                     }});
    // Writing there would destroy a fork being read.
    for (const auto& forkFile : r.forkFiles) {
        const std::string& target = forkFile.first;
        const std::string& opened = forkFile.second;
        cases.push_back({.name = "output is a fork's own file " + target,
                         .script = opened + "save " + target + click,
                         .check = [target](const ScriptedRun& run, const TabState& before,
                                           const TabState& after, const auto& path) {
                             const std::string text = Replaces(path(target));
                             EXPECT_EQ(MessageBoxes(run), std::vector<std::string>{text});
                             EXPECT_EQ(after.protocol, std::vector<std::string>{text});
                             EXPECT_EQ(after.app["gNumberOfEntries"].toInt(), 0);
                             ExpectUnchanged(before, after);
                             EXPECT_EQ(run.Lines("progress "), std::vector<std::string>{});
                         }});
    }
    cases.push_back({.name = "output cannot be created",
                     .script = r.opened + "save {files}/missing/out" + click,
                     .check = [r](const ScriptedRun& run, const TabState&, const TabState& after,
                                  const auto& path) {
                         std::vector<std::string> boxes = r.countBoxes;
                         boxes.push_back("cannot create output file. '" + path("{files}/missing") +
                                         "' is not a folder that exists.");
                         EXPECT_EQ(MessageBoxes(run), boxes);
                         EXPECT_EQ(after.rows.size(), r.entries);
                         EXPECT_EQ(after.app["gNumberOfEntries"].toInt(),
                                   static_cast<int>(r.entries));
                         EXPECT_EQ(after.protocol, std::vector<std::string>{});
                         EXPECT_EQ(run.Lines("progress "), std::vector<std::string>{});
                     }});
    // The program may write no more than 2 MB: the output fails part-way, and the earlier
    // file of its name stays.
    cases.push_back(
        {.name = "write fails",
         .script = r.bigOpened + "save {out}" + click,
         .prepare =
             [r](const std::filesystem::path& folder) {
                 r.writeBig(folder);
                 soundset::WriteFile(folder / "out", {'e', 'a', 'r', 'l', 'y'});
             },
         .fileSizeLimit = 2000000,
         .check =
             [r](const ScriptedRun& run, const TabState&, const TabState& after, const auto& path) {
                 const std::string failure = WriteFailed(path("{out}"));
                 std::vector<std::string> boxes = r.countBoxes;
                 boxes.push_back(failure);
                 EXPECT_EQ(MessageBoxes(run), boxes);
                 EXPECT_EQ(after.protocol, std::vector<std::string>{failure});
                 EXPECT_EQ(after.status, failure);
                 EXPECT_FALSE(after.progressVisible);
                 EXPECT_EQ(run.Lines("progress ").front(), "progress ProgressBar1 visible");
                 EXPECT_EQ(after.app["gNumberOfEntries"].toInt(), static_cast<int>(r.entries));
                 EXPECT_EQ(soundset::ReadFile(path("{out}")), (Bytes{'e', 'a', 'r', 'l', 'y'}));
             }});
    // Forks closed with the window count as missing: no file of empty entries, no success line.
    cases.push_back(
        {.name = "forks closed with the window",
         .script =
             r.opened + "close ZerlMainWindow\nmenu AppleAboutmyZerl\ntab 1\nsave {out}" + click,
         .check = [](const ScriptedRun& run, const TabState&, const TabState& after,
                     const auto& path) {
             EXPECT_EQ(MessageBoxes(run),
                       std::vector<std::string>{"no input resource-forks defined."});
             EXPECT_FALSE(std::filesystem::exists(path("{out}")));
             EXPECT_EQ(Text(after.app["gResFork1"]), "closed");
             EXPECT_EQ(after.app["gNumberOfEntries"].toInt(), 0);
             EXPECT_EQ(after.rows, Rows{});
             EXPECT_EQ(after.status, "");
             EXPECT_EQ(after.protocol, std::vector<std::string>{});
         }});
    return cases;
}

}  // namespace mactab
