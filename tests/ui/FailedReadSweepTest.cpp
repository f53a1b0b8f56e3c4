// A read or an open the system fails, as a bad sector, a dropped share or a system out of
// descriptors does, swept over every operation that reads a file: each read and each open the
// operation makes of its input is failed once, one run each. No run may change the folder (an
// export may keep the files of the entries it wrote before the failure, as the run without a
// failure writes them; anything else stays byte for byte, and nothing appears or goes), claim
// what it did not do, or end without naming the file and the system's reason.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "OperationSweep.h"

namespace {

namespace fs = std::filesystem;
using namespace sweep;

bool AnyHolds(const std::vector<std::string>& lines, const std::string& text) {
    return !Holding(lines, text).empty();
}

// The cases that read a file.
std::vector<SweepCase> ReadingCases() {
    std::vector<SweepCase> reading;
    for (SweepCase& c : Cases()) {
        if (!c.inputs.empty()) reading.push_back(std::move(c));
    }
    return reading;
}

class FailedReadSweep : public testing::TestWithParam<SweepCase> {};

TEST_P(FailedReadSweep, EveryFailedReadAndOpenIsToldAndChangesNothing) {
    if (!kInjectionWorks) GTEST_SKIP() << "failures are injected on x86_64 only";
    const SweepCase& c = GetParam();
    const Fixture fixture(c);
    if (testing::Test::HasFatalFailure()) return;
    const Snapshot& before = fixture.before;
    // One run in a copy of the fixture; gives the calls on the file that it made.
    const auto run = [&](const InjectedFailure& failure, auto&& check) {
        int calls = 0;
        RunInCopy(c, fixture.dir.Path(), failure,
                  [&](const ScriptedRun& done, const fs::path& files) {
                      check(done, files);
                      calls = done.InjectedCalls();
                  });
        return calls;
    };

    int runs = 0;
    for (const std::string& input : c.inputs) {
        for (const FailedCall call : {FailedCall::kRead, FailedCall::kOpen}) {
            SCOPED_TRACE(input + ", " + CallName(call));
            Snapshot made;
            const int calls =
                run({input, call, EIO, 0}, [&](const ScriptedRun& done, const fs::path& files) {
                    ASSERT_EQ(done.Status(), 0);
                    made = SnapshotOf(files);
                    EXPECT_TRUE(AnyHolds(Shown(done), c.success)) << Joined(Shown(done));
                });
            ASSERT_GT(calls, 0) << "the operation never makes this call on its input";
            const std::vector<int> errors = call == FailedCall::kRead
                                                ? std::vector<int>{EIO}
                                                : std::vector<int>{EIO, EMFILE, ENFILE};
            for (const int error : errors) {
                for (int nth = 1; nth <= calls; ++nth) {
                    SCOPED_TRACE(std::string(std::strerror(error)) + " at call " +
                                 std::to_string(nth) + " of " + std::to_string(calls));
                    ++runs;
                    run({input, call, error, nth},
                        [&](const ScriptedRun& done, const fs::path& files) {
                            EXPECT_TRUE(done.FailureInjected());
                            EXPECT_EQ(done.Status(), 0);
                            EXPECT_EQ(WronglyChanged(c, SnapshotOf(files), before, made),
                                      std::vector<std::string>{});
                            const std::vector<std::string> shown = Shown(done);
                            EXPECT_FALSE(AnyHolds(shown, c.success)) << Joined(shown);
                            // Told in a message box, naming the file (or the file whose fork it
                            // holds) and the system's reason.
                            const std::vector<std::string> boxes = done.Lines("msgbox ");
                            const std::string reason = std::strerror(error);
                            std::string name = fs::path(input).filename().string();
                            if (name.rfind("._", 0) == 0) name = name.substr(2);
                            bool told = false;
                            for (const auto& box : boxes) {
                                told = told || (box.find(reason) != std::string::npos &&
                                                box.find(name) != std::string::npos);
                            }
                            EXPECT_TRUE(told)
                                << "no message names " << name << " and " << reason << "\n"
                                << Joined(shown);
                        });
                }
            }
        }
    }
    RecordProperty("runs", runs);
}

INSTANTIATE_TEST_SUITE_P(Operations, FailedReadSweep, testing::ValuesIn(ReadingCases()),
                         [](const testing::TestParamInfo<SweepCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
