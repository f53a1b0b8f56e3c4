// "Translate" and "Extract as MAC-snd" on an entry larger than a resource fork holds: the
// entry's size is in the file's table, so the entry is refused before it is read, also when it is
// far larger than the memory the program may take.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "BoundedChild.h"
#include "ConversionRun.h"
#include "ScriptedRun.h"
#include "TempDir.h"

namespace {

using namespace soundset;
namespace fs = std::filesystem;

// The entries' sizes: one over the fork's 16 MB, which the program could read, and one of
// 1.5 GB, nearly twice the address space of the runs.
constexpr std::int64_t kOverTheFork = 17'000'000;
constexpr std::int64_t kHuge = 1'500'000'000;
constexpr std::uint64_t kAddressSpace = 800'000'000;

// A Mac sound file: a small entry, then one of the size; the file is sparse.
void WriteMacSoundFile(const fs::path& path, std::int64_t size) {
    Bytes file;
    Be32(file, 2);
    for (const auto& [offset, length] :
         {std::pair<std::int64_t, std::int64_t>{0, 1000}, {1000, size}}) {
        Be32(file, offset);
        Be32(file, length);
    }
    WriteSparseFile(path, file, file.size() + 1000 + static_cast<std::uintmax_t>(size));
}

// A PC sound file: a small entry, then one of the size; the file is sparse.
void WritePcSoundFile(const fs::path& path, std::int64_t size) {
    std::vector<PcSound> sounds(2);
    sounds[0].samples = Samples(100, 1);
    Bytes file = PcSoundFile(sounds);
    SetLe32(file, 16 + 28, size);
    SetLe32(file, 16 + 28 + 4, 16 + 2 * 28 + 100);
    WriteSparseFile(path, file, file.size() + static_cast<std::uintmax_t>(size));
}

struct Outcome {
    std::vector<std::string> msgboxes;
    std::vector<std::string> protocol;
    std::vector<std::string> errors;
    std::string lastProgress;
    std::vector<std::string> written;
};

// One run of the operation on an entry of the size, in the folder (emptied first).
Outcome RunOperation(const fs::path& folder, bool translate, std::int64_t size) {
    const fs::path files = folder / "files";
    fs::remove_all(files);
    fs::create_directories(files / "out");
    const fs::path input = files / "in";
    std::string script;
    if (translate) {
        WriteMacSoundFile(input, size);
        script = "tab 1\nopen " + input.string() + "\nsave " + (files / "out/F1").string() +
                 "\nsave " + (files / "out/F2").string() + "\nclick PushButtonTranslate\n";
    } else {
        WritePcSoundFile(input, size);
        script = "tab 2\nopen " + input.string() + "\nfolder " + (files / "out").string() +
                 "\nclick PushButtonExtractAsMACsnd\n";
    }
    const ScriptedRun run(script + "dump after\n", folder,
                          ScriptedRun::AddressSpaceLimit{kAddressSpace});
    EXPECT_EQ(run.Status(), 0);
    Outcome outcome;
    for (const auto& line : run.Lines("msgbox ")) outcome.msgboxes.push_back(line.substr(7));
    outcome.protocol = ScriptedRun::Protocol(run.Dump("after"));
    outcome.errors = run.Lines("error ");
    const auto progress =
        run.Lines(translate ? "progress ProgressBar1 " : "progress ProgressBar2 ");
    if (!progress.empty()) outcome.lastProgress = progress.back();
    for (const auto& item : fs::directory_iterator(files / "out")) {
        outcome.written.push_back(item.path().filename().string());
    }
    std::sort(outcome.written.begin(), outcome.written.end());
    return outcome;
}

TEST(EntryBeyondAFork, IsRefusedBeforeItIsRead) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    }
    const TempDir folder;
    const std::string refusal = "a resource fork holds at most 16 MB of resource data.";
    for (const bool translate : {true, false}) {
        SCOPED_TRACE(translate ? "Translate" : "Extract as MAC-snd");
        const Outcome over = RunOperation(folder.Path(), translate, kOverTheFork);
        const Outcome huge = RunOperation(folder.Path(), translate, kHuge);
        EXPECT_EQ(huge.errors, std::vector<std::string>{});
        ASSERT_FALSE(over.msgboxes.empty());
        EXPECT_NE(over.msgboxes.back().find(refusal), std::string::npos) << over.msgboxes.back();
        // The refusal the fork's limit gives, word for word, and nothing else.
        EXPECT_EQ(huge.msgboxes, over.msgboxes);
        EXPECT_EQ(huge.protocol, over.protocol);
        EXPECT_EQ(huge.written, over.written);
        // The progress bar goes as at every other end.
        EXPECT_EQ(over.lastProgress.substr(over.lastProgress.rfind(' ') + 1), "hidden");
        EXPECT_EQ(huge.lastProgress, over.lastProgress);
    }
}

}  // namespace
