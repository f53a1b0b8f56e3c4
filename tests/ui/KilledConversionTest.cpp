// Both conversions killed in the middle of writing their output: the folder is left as it
// was, with the earlier file of the output's name whole.
#include <gtest/gtest.h>

#include "ConversionRun.h"

namespace {

using namespace soundset;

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
