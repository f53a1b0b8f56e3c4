// Why an input cannot be read, as the handlers of the open dialogs tell it: asked as a user
// other than root, who may not read everything. A fork is read from its sidecar when there is
// one, so that is the file that must be readable then.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "Unprivileged.h"
#include "runtime/ForkInput.h"
#include "runtime/PlainFile.h"
#include "runtime/Text.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

struct CheckCase {
    std::string name;
    fs::path path;
    bool fork = false;
    std::optional<InputProblem> problem;  // nothing: the input can be read
    std::string text = {};
};

// 0 when the check gives what the case expects; otherwise what it gave, as a number.
int Mismatch(const CheckCase& c) {
    const auto why = c.fork ? WhyForkCannotBeRead(c.path) : WhyInputCannotBeRead(c.path);
    if (!why) return c.problem ? 1 : 0;
    if (!c.problem || why->problem != *c.problem) return 10 + static_cast<int>(why->problem);
    return why->text == c.text ? 0 : 2;
}

class InputCheck : public ::testing::Test {
  protected:
    fs::path Path(const std::string& name) const { return dir_.Path() / name; }
    fs::path Write(const std::string& name, const std::string& content = "bytes",
                   fs::perms perms = fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::others_read) const {
        std::ofstream(Path(name)) << content;
        fs::permissions(Path(name), perms);
        return Path(name);
    }
    std::string Quoted(const std::string& name) const { return rt::Quoted(Path(name)); }
    TempDir dir_;
};

TEST_F(InputCheck, TellsWhyAFileOrItsForkCannotBeRead) {
    // The checks run as the unprivileged user: the folder lets it in, the files stay root's.
    ASSERT_TRUE(HandOver(dir_.Path(), false));
    Write("plain");
    Write("unreadable", "bytes", fs::perms::none);
    fs::create_directory(Path("folder"));
    fs::create_directory(Path("locked"));
    Write("locked/inside");
    fs::permissions(Path("locked"), fs::perms::none);
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
    // Forks: in the sidecar beside an unreadable, an empty or a pipe's data file; in an
    // unreadable sidecar; in the file itself beside a sidecar that is a pipe.
    Write("data unreadable", "data", fs::perms::none);
    Write("._data unreadable");
    Write("data empty", "");
    Write("._data empty");
    ASSERT_EQ(::mkfifo(Path("data pipe").c_str(), 0644), 0);
    Write("._data pipe");
    Write("sidecar unreadable");
    Write("._sidecar unreadable", "fork", fs::perms::none);
    Write("beside a pipe");
    ASSERT_EQ(::mkfifo(Path("._beside a pipe").c_str(), 0644), 0);
    fs::create_symlink(Path("sidecar unreadable"), Path("link"));

    const std::string notPlain =
        "it is not a plain file (a folder, a pipe or a device). Choose "
        "a file.";
    const std::vector<CheckCase> cases = {
        {"plain file", Path("plain"), false, std::nullopt},
        {"missing", Path("missing"), false, InputProblem::kMissing,
         "Cannot open " + Quoted("missing") + ": it does not exist."},
        {"folder", Path("folder"), false, InputProblem::kFolder,
         "Cannot open " + Quoted("folder") + ": " + notPlain},
        {"pipe", Path("pipe"), false, InputProblem::kNotAPlainFile,
         "Cannot open " + Quoted("pipe") + ": " + notPlain},
        {"device", "/dev/null", false, InputProblem::kNotAPlainFile,
         "Cannot open '/dev/null': " + notPlain},
        {"unreadable", Path("unreadable"), false, InputProblem::kNotReadable,
         "Cannot open " + Quoted("unreadable") + ": permission denied."},
        {"in a folder we may not enter", Path("locked/inside"), false, InputProblem::kNotReadable,
         "Cannot open " + Quoted("locked/inside") + ": permission denied."},
        {"fork in the file", Path("plain"), true, std::nullopt},
        {"fork of an unreadable file", Path("unreadable"), true, InputProblem::kNotReadable,
         "Cannot open " + Quoted("unreadable") + ": permission denied."},
        {"fork in the sidecar of an unreadable file", Path("data unreadable"), true, std::nullopt},
        {"fork in the sidecar of an empty file", Path("data empty"), true, std::nullopt},
        {"fork beside a pipe", Path("data pipe"), true, InputProblem::kNotAPlainFile,
         "Cannot open " + Quoted("data pipe") + ": " + notPlain},
        {"fork in an unreadable sidecar", Path("sidecar unreadable"), true,
         InputProblem::kNotReadable,
         "Cannot open " + Quoted("._sidecar unreadable") + ", the resource fork of " +
             Quoted("sidecar unreadable") + ": permission denied."},
        {"fork of a link: the sidecar beside its target", Path("link"), true,
         InputProblem::kNotReadable,
         "Cannot open " + Quoted("._sidecar unreadable") + ", the resource fork of " +
             Quoted("link") + ": permission denied."},
        {"a sidecar that is a pipe is passed over", Path("beside a pipe"), true, std::nullopt},
        {"missing fork file", Path("missing"), true, InputProblem::kMissing,
         "Cannot open " + Quoted("missing") + ": it does not exist."},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BoundedOutcome outcome = RunUnprivileged([&] { return Mismatch(c); });
        if (outcome.result == kCouldNotDropPrivileges) GTEST_SKIP() << "no unprivileged user";
        ASSERT_TRUE(outcome.finished) << outcome.why;
        EXPECT_EQ(outcome.result, 0);
    }
    fs::permissions(Path("locked"), fs::perms::owner_all);  // so that the folder can go
}

}  // namespace
}  // namespace rt
