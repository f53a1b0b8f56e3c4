// The operations that read a PC or Mac sound file, given counts at the edges of 32 bits: each
// count is refused or gives what the arithmetic on it gives (no entry for a count below one),
// and no run reads beyond its table or writes a file it does not name.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ConversionRun.h"
#include "ScriptedRun.h"
#include "SoundSetFiles.h"
#include "TempDir.h"

namespace {

using soundset::Bytes;

enum class Input { kPc, kMac };

struct Operation {
    std::string button;
    Input input = Input::kPc;
    std::string answer;  // the dialog answer's command, given the output's path
    // The closing line for a count the operation accepts; empty for one without.
    std::string (*closing)(std::int64_t) = nullptr;
    // The output file for a count the operation accepts; empty when it writes into a folder.
    Bytes (*output)(std::int64_t) = nullptr;
};

std::string ToMac(std::int64_t n) {
    return std::to_string(n) + " entries written to MAC file.";
}
std::string ToPc(std::int64_t n) {
    return std::to_string(n) + " entries written to PC file.";
}
std::string Waves(std::int64_t n) {
    return std::to_string(n) + " WAVE files written.";
}
std::string Sys7(std::int64_t n) {
    return std::to_string(n) + " 'snd '-resources written.";
}

// No entries: the Mac sound file is its count alone, the PC sound file its header.
Bytes MacOfNoEntries(std::int64_t n) {
    Bytes bytes;
    soundset::Be32(bytes, n);
    return bytes;
}
Bytes PcOfNoEntries(std::int64_t n) {
    Bytes bytes;
    soundset::Le32(bytes, n);
    soundset::Le32(bytes, 69);
    soundset::Le32(bytes, 0);
    soundset::Le32(bytes, 0);
    return bytes;
}

TEST(HostileCounts, EveryReaderRefusesOrTakesNoEntry) {
    const std::vector<Operation> operations = {
        {.button = "PushButtonPCtoMAC",
         .input = Input::kPc,
         .answer = "save",
         .closing = ToMac,
         .output = MacOfNoEntries},
        {.button = "PushButtonExtractAsWave",
         .input = Input::kPc,
         .answer = "folder",
         .closing = Waves},
        {.button = "PushButtonExtractAsMACsnd",
         .input = Input::kPc,
         .answer = "folder",
         .closing = Sys7},
        {.button = "PushButtonMacToPC",
         .input = Input::kMac,
         .answer = "save",
         .closing = ToPc,
         .output = PcOfNoEntries},
    };
    for (const Operation& op : operations) {
        // The PC sound file's table holds 401 entries, the Mac one's 1400.
        const std::int64_t limit = op.input == Input::kPc ? 401 : 1400;
        for (const std::int64_t count : {std::int64_t{INT32_MIN}, std::int64_t{-1}, std::int64_t{0},
                                         limit + 1, std::int64_t{INT32_MAX}}) {
            SCOPED_TRACE(op.button + " with count " + std::to_string(count));
            const TempDir dir;
            const auto input = dir.Path() / "in";
            const auto out = dir.Path() / "out";
            // The count, then zeros: a header whose other fields are empty, or one empty record.
            Bytes bytes;
            if (op.input == Input::kPc) {
                soundset::Le32(bytes, count);
            } else {
                soundset::Be32(bytes, count);
            }
            bytes.resize(16, 0);
            soundset::WriteFile(input, bytes);
            const bool folderOutput = !op.output;
            if (folderOutput) std::filesystem::create_directory(out);

            const bool refused = count > limit;
            // A refused file asks for no output: its answer is left over, which the script allows.
            const std::string answer = op.answer + " " + out.string();
            const ScriptedRun run("open " + input.string() + "\n" + (refused ? "" : answer + "\n") +
                                      "click " + op.button + "\ndump after\nquit\n",
                                  dir.Path());
            ASSERT_EQ(run.Status(), 0);

            std::vector<std::string> boxes = {"msgbox " + soundset::CountBox(count)};
            const std::string tooMany =
                "Cannot process more than " + std::to_string(limit) + " entries. Process stopped.";
            if (refused) boxes.push_back("msgbox " + tooMany);
            EXPECT_EQ(run.Lines("msgbox "), boxes);

            const QJsonObject dump = run.Dump("after");
            const std::vector<std::string> protocol = ScriptedRun::Protocol(dump);
            ASSERT_FALSE(protocol.empty());
            EXPECT_EQ(protocol.back(), refused ? tooMany : op.closing(count));
            EXPECT_EQ(ScriptedRun::Rows(ScriptedRun::Control(dump, "ListBoxPC")).size(), 0u);
            EXPECT_EQ(soundset::ReadFile(input), bytes) << "the input changed";

            if (folderOutput) {
                EXPECT_TRUE(std::filesystem::is_empty(out)) << "a file was written";
            } else if (refused) {
                EXPECT_FALSE(std::filesystem::exists(out));
            } else {
                EXPECT_EQ(soundset::ReadFile(out), op.output(count));
            }
        }
    }
}

}  // namespace
