// Every reader of an input takes plain files only: a named pipe, a folder or a device is refused
// at once, never waited for (a pipe's open waits for a writer) nor read without end (a device).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BoundedChild.h"
#include "TempDir.h"
#include "runtime/BinaryStream.h"
#include "runtime/FolderItem.h"
#include "runtime/ResourceFork.h"
#include "runtime/ResourceForkFixtures.h"
#include "runtime/Sound.h"
#include "runtime/TextInputStream.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

constexpr int kOpened = 1;
constexpr int kRefused = 2;

struct Reader {
    std::string name;
    std::function<bool(const fs::path&)> opens;
    std::string plainSample;  // a plain file of the test folder that this reader opens
};

std::vector<Reader> Readers() {
    return {
        {"BinaryStream",
         [](const fs::path& p) { return BinaryStream::OpenForReading(p) != nullptr; }, "sound.wav"},
        {"TextInputStream", [](const fs::path& p) { return TextInputStream::Open(p) != nullptr; },
         "sound.wav"},
        {"FolderItem text",
         [](const fs::path& p) { return FolderItem(p).OpenAsTextFile() != nullptr; }, "sound.wav"},
        {"resource fork", [](const fs::path& p) { return ResourceFork::Open(p).Fork() != nullptr; },
         "fork"},
        {"FolderItem fork",
         [](const fs::path& p) { return FolderItem(p).OpenResourceFork().Fork() != nullptr; },
         "fork"},
        {"sound file", [](const fs::path& p) { return Sound::FromFile(p) != nullptr; },
         "sound.wav"},
        {"sound of any file", [](const fs::path& p) { return Sound::FromAnyFile(p) != nullptr; },
         "sound.wav"},
        {"FolderItem sound",
         [](const fs::path& p) { return FolderItem(p).OpenAsSound() != nullptr; }, "sound.wav"},
    };
}

// Opens path with the reader in a child process that may neither wait nor grow for good.
BoundedOutcome OpenBounded(const Reader& reader, const fs::path& path) {
    return RunInBoundedChild([&] { return reader.opens(path) ? kOpened : kRefused; });
}

class NonPlainInput : public ::testing::Test {
  protected:
    void SetUp() override {
        fixtures::WriteFile(Path("sound.wav"), fixtures::SmallWave());
        fixtures::WriteFile(Path("fork"), fixtures::HandMadeFork(fixtures::SampleResources()));
        ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
        fs::create_directory(Path("folder"));
    }
    fs::path Path(const std::string& name) const { return dir_.Path() / name; }
    TempDir dir_;
};

TEST_F(NonPlainInput, EveryReaderRefusesPipesFoldersAndDevicesAtOnce) {
    const std::vector<std::pair<std::string, fs::path>> inputs = {
        {"named pipe", Path("pipe")},    {"folder", Path("folder")},
        {"endless device", "/dev/zero"}, {"random device", "/dev/urandom"},
        {"empty device", "/dev/null"},
    };
    for (const Reader& reader : Readers()) {
        // The reader does open plain files: a refusal below is not one of everything.
        const BoundedOutcome plain = OpenBounded(reader, Path(reader.plainSample));
        EXPECT_TRUE(plain.finished && plain.result == kOpened) << reader.name << ": " << plain.why;
        for (const auto& [what, path] : inputs) {
            SCOPED_TRACE(reader.name + " on a " + what);
            if (!fs::exists(path)) continue;
            const BoundedOutcome outcome = OpenBounded(reader, path);
            ASSERT_TRUE(outcome.finished) << outcome.why;
            EXPECT_EQ(outcome.result, kRefused);
        }
    }
}

int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Whatever a reader makes of its input, it keeps no descriptor of it: libsndfile closes the one
// it is given also when the file is no sound.
TEST_F(NonPlainInput, NoReaderKeepsADescriptorOpen) {
    fixtures::WriteFile(Path("notes.txt"), fixtures::Text("no sound, no fork\n"));
    const std::vector<std::string> inputs = {"sound.wav", "fork",   "notes.txt",
                                             "pipe",      "folder", "missing"};
    for (const Reader& reader : Readers()) {
        for (const std::string& input : inputs) {
            SCOPED_TRACE(reader.name + " on " + input);
            const BoundedOutcome outcome = RunInBoundedChild([&] {
                const int before = OpenDescriptors();
                reader.opens(Path(input));
                return OpenDescriptors() - before;
            });
            ASSERT_TRUE(outcome.finished) << outcome.why;
            EXPECT_EQ(outcome.result, 0);
        }
    }
}

// A fork is looked for in the sidecar "._NAME" first: a pipe or a device there is passed over
// like a missing sidecar, and the file itself is read.
TEST_F(NonPlainInput, ASidecarThatIsNoPlainFileIsPassedOver) {
    fs::copy_file(Path("fork"), Path("fork beside a pipe"));
    fs::copy_file(Path("sound.wav"), Path("beside a pipe.wav"));
    fs::copy_file(Path("sound.wav"), Path("beside a device.wav"));
    for (const char* name : {"._fork beside a pipe", "._beside a pipe.wav"}) {
        ASSERT_EQ(::mkfifo(Path(name).c_str(), 0644), 0);
    }
    fs::create_symlink("/dev/zero", Path("._beside a device.wav"));
    struct Case {
        std::string what;
        std::function<bool()> found;
    };
    const std::vector<Case> cases = {
        {"fork", [&] { return ResourceFork::Open(Path("fork beside a pipe")).Fork() != nullptr; }},
        {"sound beside a pipe",
         [&] { return Sound::FromAnyFile(Path("beside a pipe.wav")) != nullptr; }},
        {"sound beside a device",
         [&] { return Sound::FromAnyFile(Path("beside a device.wav")) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BoundedOutcome outcome = RunInBoundedChild([&] { return c.found() ? 1 : 0; });
        ASSERT_TRUE(outcome.finished) << outcome.why;
        EXPECT_EQ(outcome.result, 1);
    }
}

}  // namespace
}  // namespace rt
