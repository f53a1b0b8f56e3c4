// Both conversions killed in the middle of writing their output: the folder is left as it
// was, with the earlier file of the output's name whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "ConversionRun.h"

namespace {

using namespace soundset;

// Whether the folder's file system has unnamed files; where it has not, a killed program
// leaves its named temporary file behind.
bool HasUnnamedFiles(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

TEST(KilledConversion, LeavesTheFolderAsItWas) {
    // Three entries of 1.5 MB: the output is written in several pieces.
    std::vector<MacSound> mac(3);
    std::vector<PcSound> pc(3);
    for (std::uint32_t i = 0; i < 3; ++i) {
        mac[i].samples = Samples(1500000, i);
        pc[i].samples = Samples(1500000, i);
    }
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"PushButtonMacToPC", MacSoundFile(mac)}, {"PushButtonPCtoMAC", PcSoundFile(pc)}};
    for (const auto& [button, input] : cases) {
        SCOPED_TRACE(button);
        const ConversionFolder folder;
        if (!HasUnnamedFiles(folder.FilesPath())) GTEST_SKIP() << "no unnamed files here";
        WriteFile(folder.File("in"), input);
        const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
        WriteFile(folder.File("out"), earlier);

        const TempDir runFolder;
        const ScriptedRun run("open " + folder.File("in").string() + "\nsave " +
                                  folder.File("out").string() + "\nclick " + button + "\nquit\n",
                              runFolder.Path(),
                              {.creationFolder = folder.FilesPath(), .killAfterWrites = 2});
        EXPECT_TRUE(run.Killed());
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"in", "out"}));
        EXPECT_EQ(ReadFile(folder.File("out")), earlier);
        EXPECT_EQ(ReadFile(folder.File("in")), input);
    }
}

}  // namespace
