// A call that examines a file (stat, fstat, statx, access, readlink) failed by the system, as a
// bad disk, a dropped share or a system out of memory fails it, swept over every operation: for
// each file and folder that the operation reads or writes, each such call of the run without a
// failure is failed once, one run each, with EIO and with ENOMEM. Only ENOENT and ENOTDIR mean
// that a file is missing, and only its type that it is no plain file: any other failure must be
// told. A failed call may touch something that does not matter to the result (the folder a
// dialog remembers), so a run passes in one of two ways:
// - it did its work exactly as the run without a failure: the same files byte for byte, and the
//   same lines holding the case's mark of success (a different sound played is no success);
// - it told the failure: it ended normally, a message box names the file (or the file whose
//   fork it holds) and the system's reason, it shows no mark of success, and its folder is as it
//   was before (an export may keep the files of the entries it wrote first).
// Anything else fails the test with one line that names the run: case | file | call, nth |
// error | what was wrong (silent, wrong reason, wrong file, success claimed, files changed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "OperationSweep.h"
#include "runtime/Text.h"

namespace {

namespace fs = std::filesystem;
using namespace sweep;

// One file or folder of a case whose examining calls fail.
struct ExaminedFile {
    SweepCase c;
    std::string file;  // from the case's folder; "." is the folder itself
};

void PrintTo(const ExaminedFile& e, std::ostream* out) {
    *out << e.c.name << " " << e.file;
}

std::vector<ExaminedFile> ExaminedFiles() {
    std::vector<ExaminedFile> files;
    for (const SweepCase& c : Cases()) {
        for (const std::string& file : c.examined) files.push_back({c, file});
    }
    return files;
}

// A test name of letters, digits and underscores: "sys7/._CC2sound001" gives
// "sys7_SidecarOfCC2sound001", "." gives "TheFolder".
std::string TestName(const ExaminedFile& e) {
    std::string name = std::string(e.c.name) + "_";
    if (e.file == ".") return name + "TheFolder";
    std::string file = e.file;
    for (std::size_t at; (at = file.find("._")) != std::string::npos;) {
        file.replace(at, 2, "SidecarOf");
    }
    for (const char ch : file) {
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
        if (ch == '/') name += '_';
    }
    return name;
}

// Whether text names path as a whole, not as the start of a longer one: a folder's path may
// end with "/", and what follows is a quote, a blank, a colon, a comma, a full stop at the end
// of a sentence, or the end.
bool NamesPath(const std::string& text, const std::string& path) {
    const auto endsName = [&](std::size_t at) {
        if (at >= text.size()) return true;
        const char next = text[at];
        if (next == '.') return at + 1 == text.size() || text[at + 1] == ' ';
        return std::string_view("'\": ,\\").find(next) != std::string_view::npos;
    };
    for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at + 1)) {
        const std::size_t end = at + path.size();
        if (endsName(end) || (end < text.size() && text[end] == '/' && endsName(end + 1))) {
            return true;
        }
    }
    return false;
}

// Whether a message names the file: by its path, by the file whose fork it is for a sidecar
// "._NAME", by its name in quotes as the repack names its files, and for a folder also by a file
// in it that could not be made there.
bool NamesFile(const std::string& text, const fs::path& files, const std::string& file) {
    const fs::path path = file == "." ? files : files / file;
    std::vector<fs::path> paths = {path};
    const std::string name = path.filename().string();
    if (name.starts_with("._")) paths.push_back(path.parent_path() / name.substr(2));
    for (const fs::path& named : paths) {
        if (NamesPath(text, named.string()) ||
            text.find(rt::Quoted(named.filename())) != std::string::npos) {
            return true;
        }
    }
    return fs::is_directory(path) && text.find(path.string() + "/") != std::string::npos;
}

// What the run without a failure did.
struct CleanRun {
    Snapshot files;
    std::vector<std::string> successLines;
    std::vector<std::string> boxes;
    int calls = 0;
};

// What was wrong with a run in which a call failed with error; empty when it did its work as the
// clean run did or told the failure as it should.
std::string WhatWasWrong(const ExaminedFile& e, int error, const ScriptedRun& run,
                         const fs::path& files, const Snapshot& before, const CleanRun& clean) {
    const Snapshot now = SnapshotOf(files);
    const std::vector<std::string> successLines = SuccessLines(e.c, run, files);
    if (!run.FailureInjected()) return "the run made fewer calls; none failed";
    const std::vector<std::string> foreign =
        e.c.foreignWork.empty() ? std::vector<std::string>{} : Holding(Shown(run), e.c.foreignWork);
    if (run.Status() == 0 && now == clean.files && successLines == clean.successLines &&
        foreign.empty()) {
        return {};
    }

    std::vector<std::string> wrong;
    if (run.Status() != 0) wrong.push_back("ended with status " + std::to_string(run.Status()));
    if (!foreign.empty()) wrong.push_back("wrong file, its own fork taken: " + foreign.front());
    if (!successLines.empty()) {
        wrong.push_back(successLines == clean.successLines
                            ? "success claimed with other files than the run without a failure"
                            : "success claimed: " + successLines.front());
    }
    std::vector<std::string> changed = WronglyChanged(e.c, now, before, clean.files);
    // The second file of the pair that cannot be written once the first is: the first may stay
    // written, as the run without a failure made it, when the run says so.
    if (e.c.leaves == Leaves::kNothingOrTheFirstOfThePair && (e.file == "F2" || e.file == "._F2") &&
        !Holding(Shown(run), kFirstOfThePairTold).empty()) {
        Snapshot firstWritten = before;
        for (const char* name : {"F1", "._F1"}) {
            if (clean.files.contains(name)) firstWritten[name] = clean.files.at(name);
        }
        if (now == firstWritten) changed.clear();
    }
    if (!changed.empty()) {
        std::string list;
        for (const std::string& name : changed) list += (list.empty() ? "" : ", ") + name;
        wrong.push_back("files changed: " + list);
    }

    const std::string reason = std::strerror(error);
    std::vector<std::string> boxes;  // those the run without a failure did not show
    for (const std::string& box : run.Lines("msgbox ")) {
        if (std::find(clean.boxes.begin(), clean.boxes.end(), box) == clean.boxes.end()) {
            boxes.push_back(box);
        }
    }
    const auto naming = [&](const std::string& box) { return NamesFile(box, files, e.file); };
    const auto giving = [&](const std::string& box) {
        return box.find(reason) != std::string::npos;
    };
    if (std::none_of(boxes.begin(), boxes.end(),
                     [&](const std::string& box) { return naming(box) && giving(box); })) {
        const auto withReason = std::find_if(boxes.begin(), boxes.end(), giving);
        const auto named = std::find_if(boxes.begin(), boxes.end(), naming);
        if (boxes.empty()) {
            wrong.push_back("silent");
        } else if (withReason != boxes.end()) {
            wrong.push_back("wrong file: " + *withReason);
        } else if (named != boxes.end()) {
            wrong.push_back("wrong reason: " + *named);
        } else {
            wrong.push_back("silent about it, told only: " + boxes.front());
        }
    }
    std::string text;
    for (const std::string& what : wrong) text += (text.empty() ? "" : "; ") + what;
    return text;
}

class FailedExamineSweep : public testing::TestWithParam<ExaminedFile> {};

TEST_P(FailedExamineSweep, EveryFailedExaminingCallIsToldOrChangesNothing) {
    if (!kInjectionWorks) GTEST_SKIP() << "failures are injected on x86_64 only";
    const ExaminedFile& e = GetParam();
    const Fixture fixture(e.c);
    if (testing::Test::HasFatalFailure()) return;
    const Snapshot& before = fixture.before;

    CleanRun clean;
    RunInCopy(e.c, fixture.dir.Path(), {e.file, FailedCall::kExamine, EIO, 0},
              [&](const ScriptedRun& run, const fs::path& files) {
                  ASSERT_EQ(run.Status(), 0);
                  clean.files = SnapshotOf(files);
                  clean.successLines = SuccessLines(e.c, run, files);
                  clean.boxes = run.Lines("msgbox ");
                  clean.calls = run.InjectedCalls();
                  EXPECT_FALSE(clean.successLines.empty()) << Joined(Shown(run));
              });
    if (testing::Test::HasFatalFailure()) return;
    ASSERT_GT(clean.calls, 0) << "the operation never examines " << e.file;

    int runs = 0;
    for (const int error : {EIO, ENOMEM}) {
        for (int nth = 1; nth <= clean.calls; ++nth) {
            ++runs;
            RunInCopy(e.c, fixture.dir.Path(), {e.file, FailedCall::kExamine, error, nth},
                      [&](const ScriptedRun& run, const fs::path& files) {
                          const std::string wrong =
                              WhatWasWrong(e, error, run, files, before, clean);
                          if (wrong.empty()) return;
                          ADD_FAILURE()
                              << "examine-failure: " << e.c.name << " | " << e.file << " | "
                              << run.InjectedSyscall() << ", call " << nth << " of " << clean.calls
                              << " | " << std::strerror(error) << " | " << wrong << "\n"
                              << Joined(run.Lines("msgbox ")) << Joined(run.Lines("play "));
                      });
        }
    }
    RecordProperty("calls", clean.calls);
    RecordProperty("runs", runs);
}

INSTANTIATE_TEST_SUITE_P(Operations, FailedExamineSweep, testing::ValuesIn(ExaminedFiles()),
                         [](const testing::TestParamInfo<ExaminedFile>& param) {
                             return TestName(param.param);
                         });

}  // namespace
